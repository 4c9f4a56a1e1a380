#include "platform/desktop/audio_device.h"

#include <SDL.h>

#include "platform/audio/mixer.h"

#ifdef QOVLAN_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace qv {
namespace {

constexpr int kWantedRate = 48000;
constexpr int kBufferFrames = 512;  // about 11 ms at 48 kHz

void pullMix(void* user, Uint8* stream, int bytes) {
  auto* mixer = static_cast<AudioMixer*>(user);
  mixer->render(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / (2 * sizeof(float)));
}

#ifdef QOVLAN_HAVE_ALSA
// SDL loads the same libasound, so this handler also takes the lines of its attempts.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

}  // namespace

SdlAudioOutput& SdlAudioOutput::install(Engine& engine) {
  return AudioSystem::of(engine).emplaceBackend<SdlAudioOutput>();
}

SdlAudioOutput::~SdlAudioOutput() {
  // Closing waits for a running callback, so the mixer is never pulled after this.
  if (device_) SDL_CloseAudioDevice(device_);
  if (sdlAudio_) SDL_AudioQuit();
}

void SdlAudioOutput::attached(AudioSystem& audio) { mixer_ = audio.sharedMixer(); }

void SdlAudioOutput::update() {
  if (state_.load() == State::Opening && mixer_) open();
}

bool SdlAudioOutput::tryDriver(const char* driver, std::string& why) {
  if (SDL_AudioInit(driver) != 0) {
    why = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  SDL_AudioSpec got{};
  want.freq = kWantedRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = &pullMix;
  want.userdata = mixer_.get();
  // Format and channels stay as asked (SDL converts); only the rate may differ.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    why = SDL_GetError();
    SDL_AudioQuit();
    return false;
  }
  mixer_->setSampleRate(got.freq);
  const char* current = SDL_GetCurrentAudioDriver();
  driver_ = current ? current : "";
  device_ = device;
  sdlAudio_ = true;
  return true;
}

void SdlAudioOutput::open() {
  openedOn_ = std::this_thread::get_id();
  quietSoundLibrary();
  std::string alsaWhy;
  const bool alsaOpens = alsaDefaultOpens(alsaWhy);
  std::vector<std::string> compiled;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
    if (const char* name = SDL_GetAudioDriver(i)) compiled.emplace_back(name);
  const char* chosen = SDL_getenv("SDL_AUDIODRIVER");
  std::string why, whyDummy;
  bool ok = false;
  for (const std::string& driver : audioDriversToTry(alsaOpens, compiled, chosen && *chosen)) {
    std::string whyThis;
    ok = tryDriver(driver.empty() ? nullptr : driver.c_str(), whyThis);
    if (ok) break;
    if (why.empty()) why = whyThis;
  }
  if (!ok && !alsaOpens) why = alsaWhy;
  if (!ok) {
    ok = tryDriver("dummy", whyDummy);
    if (ok) logWarning("Audio: no sound device (" + why + "); the mix goes to SDL's dummy driver");
  }
  if (!ok) {
    state_ = State::Silent;
    logWarning("Audio: no sound device (" + why + "; dummy: " + whyDummy + "); running silent");
    return;
  }
  logDebug("Audio: playing through " + driver_ + " at " + std::to_string(mixer_->sampleRate()) + " Hz");
  // From here the device pulls the mix and the audio system stops mixing it itself.
  state_ = State::Playing;
  SDL_PauseAudioDevice(device_, 0);
}

std::vector<std::string> audioDriversToTry(bool alsaOpens, const std::vector<std::string>& compiled,
                                           bool chosenByUser) {
  if (alsaOpens || chosenByUser) return {""};
  std::vector<std::string> out;
  for (const std::string& name : compiled)
    if (name != "alsa" && name != "disk" && name != "dummy") out.push_back(name);
  return out;
}

bool alsaDefaultOpens(std::string& why) {
#ifdef QOVLAN_HAVE_ALSA
  quietSoundLibrary();
  snd_pcm_t* pcm = nullptr;
  const int rc = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (rc < 0) {
    why = std::string("ALSA: ") + snd_strerror(rc);
    return false;
  }
  snd_pcm_close(pcm);
#else
  (void)why;
#endif
  return true;
}

void quietSoundLibrary() {
#ifdef QOVLAN_HAVE_ALSA
  snd_lib_error_set_handler(&ignoreAlsaError);
#endif
}

}  // namespace qv
