#include "platform/desktop/audio_device.h"

#include <SDL.h>

#include "platform/audio/mixer.h"

namespace qv {
namespace {

constexpr int kWantedRate = 48000;
constexpr int kBufferFrames = 512;  // about 11 ms at 48 kHz

void pullMix(void* user, Uint8* stream, int bytes) {
  auto* mixer = static_cast<AudioMixer*>(user);
  mixer->render(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / (2 * sizeof(float)));
}

}  // namespace

SdlAudioOutput& SdlAudioOutput::install(Engine& engine) {
  return AudioSystem::of(engine).emplaceBackend<SdlAudioOutput>();
}

SdlAudioOutput::~SdlAudioOutput() {
  closing_ = true;
  if (opener_.joinable()) opener_.join();
  // Closing waits for a running callback, so the mixer is never pulled after this.
  if (device_) SDL_CloseAudioDevice(device_);
  if (sdlAudio_) SDL_AudioQuit();
}

std::string SdlAudioOutput::driver() const {
  std::lock_guard lock(mutex_);
  return driver_;
}

void SdlAudioOutput::attached(AudioSystem& audio) {
  if (opener_.joinable()) return;
  mixer_ = audio.sharedMixer();
  opener_ = std::thread([this] { open(); });
}

void SdlAudioOutput::update() {
  std::vector<std::pair<LogLevel, std::string>> lines;
  {
    std::lock_guard lock(mutex_);
    lines.swap(lines_);
  }
  for (auto& [level, text] : lines) logLine(level, text);
}

void SdlAudioOutput::note(LogLevel level, std::string text) {
  std::lock_guard lock(mutex_);
  lines_.emplace_back(level, std::move(text));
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
  std::lock_guard lock(mutex_);
  const char* current = SDL_GetCurrentAudioDriver();
  driver_ = current ? current : "";
  device_ = device;
  sdlAudio_ = true;
  return true;
}

void SdlAudioOutput::open() {
  std::string why, whyDummy;
  bool ok = tryDriver(nullptr, why);
  if (!ok && !closing_) {
    ok = tryDriver("dummy", whyDummy);
    if (ok) note(LogLevel::Warning, "Audio: no sound device (" + why + "); the mix goes to SDL's dummy driver");
  }
  if (!ok) {
    state_ = State::Silent;
    note(LogLevel::Warning, "Audio: no sound device (" + why + "; dummy: " + whyDummy + "); running silent");
    return;
  }
  std::uint32_t device = 0;
  std::string driver;
  {
    std::lock_guard lock(mutex_);
    device = device_;
    driver = driver_;
  }
  note(LogLevel::Debug, "Audio: playing through " + driver + " at " + std::to_string(mixer_->sampleRate()) + " Hz");
  // From here the device pulls the mix and the audio system stops mixing it itself.
  state_ = State::Playing;
  SDL_PauseAudioDevice(device, 0);
}

}  // namespace qv
