// The audio system, sources and listeners: the game's side of the mixer.
#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"
#include "platform/log.h"

namespace qv {
namespace {

// How far a 3D sound moves to the side of the listener it is on; never all the way, so a
// sound beside the listener is still heard a little by the other ear.
constexpr float kSpatialPanDepth = 0.8f;
// A source pitch of zero or below is raised to 0.05, so the voice still creeps forward and can
// end. Without this floor the mixer would replace such a pitch with 1.
constexpr float kMinPitch = 0.05f, kMaxPitch = 4.0f;
// A stall counts at most this much output; the rest is skipped, not mixed in a burst.
constexpr double kMaxMixSeconds = 1.0;

float finiteOr(float v, float def) { return std::isfinite(v) ? v : def; }

}  // namespace

// The game's record of one sounding clip; the mixer keeps its own voice under the same id, and the
// two meet only through commands and finished ids. The source is a bare pointer, so a source has
// to be forgotten before it is destroyed.
struct AudioSystem::Voice {
  std::uint32_t id = 0;
  AudioSource* source = nullptr;
  AudioClipPtr clip;
  float scale = 1;
  bool oneShot = false;
  bool paused = false;
  // What the mixer was last told. render() compares against it and sends an update only when
  // something differs.
  VoiceParams sent;
};

// --- Free functions ---------------------------------------------------------------------------

AudioClipPtr findAudioClip(Engine& engine, std::string_view name) {
  AudioClipPtr clip = engine.resources().find<AudioClip>(name);
  if (!clip) logWarning("No audio clip named \"" + std::string(name) + "\"");
  return clip;
}

// Gain is 1 up to minDistance and stops falling at maxDistance. With a range of 1 to 11, a
// distance of 6 gives 1 - 5/10 = 0.5 for Linear and 1/6 for Logarithmic; beyond 11, Linear stays
// at 0 while Logarithmic holds 1/11 and never reaches silence.
float rolloffGain(AudioRolloff rolloff, float distance, float minDistance, float maxDistance) {
  // The negated comparisons are also true for NaN, so a bad minimum becomes 0.01 and a bad maximum
  // collapses onto the minimum.
  if (!(minDistance > 0)) minDistance = 0.01f;
  if (!(maxDistance > minDistance)) maxDistance = minDistance;
  if (!(distance > minDistance)) return 1.0f;  // also for a distance that is not a number
  distance = std::min(distance, maxDistance);
  switch (rolloff) {
    case AudioRolloff::Logarithmic:
      return minDistance / distance;
    case AudioRolloff::Linear:
      // With an empty range the division would be by zero, so Linear becomes a hard cut: full gain
      // up to the minimum, nothing past it.
      return maxDistance > minDistance ? 1.0f - (distance - minDistance) / (maxDistance - minDistance) : 0.0f;
  }
  return 1.0f;
}

const char* audioEventKindName(AudioEventKind kind) {
  switch (kind) {
    case AudioEventKind::Play: return "play";
    case AudioEventKind::OneShot: return "oneshot";
    case AudioEventKind::AtPoint: return "atpoint";
    case AudioEventKind::Stop: return "stop";
    case AudioEventKind::Ended: return "ended";
  }
  return "play";
}

// The object lives only as long as its sound: removeWhenDone_ lets collectFinished() destroy it
// once the voice ends. A caller must not hold on to the returned pointer past that point. A null
// clip creates nothing.
GameObject* playClipAtPoint(Engine& engine, const AudioClipPtr& clip, Vec3 position, float volume,
                            std::string_view group) {
  if (!clip) return nullptr;
  // Built as one batch so that the source is set up before it wakes and plays.
  return &engine.build([&]() -> GameObject& {
    GameObject& object = engine.createObject("One shot audio");
    object.transform().setPosition(position);
    auto& source = object.addComponent<AudioSource>();
    source.clip = clip;
    source.volume = volume;
    source.spatialBlend = 1.0f;
    source.outputGroup = std::string(group);
    source.playOnAwake = true;
    source.removeWhenDone_ = true;
    return object;
  });
}

// --- AudioSource ------------------------------------------------------------------------------

AudioSource::~AudioSource() {
  // Voices point at this source, so they must go before it does. No Stop event is sent, because
  // report() would read the game object and its transform during teardown.
  if (audio_) audio_->forget(*this, false);
}

AudioSystem& AudioSource::audio() {
  if (!audio_) audio_ = &AudioSystem::of(engine());
  return *audio_;
}

void AudioSource::play() {
  if (!clip) return;
  if (!isActiveAndEnabled()) {
    logWarning("AudioSource on " + name() + " cannot play: it is disabled or inactive");
    return;
  }
  AudioSystem& a = audio();
  // Restarts the main sound but leaves one-shots ringing. The replaced voice goes without a Stop
  // event, so a backend sees just the new start.
  a.stopVoices(*this, true, false);
  a.startVoice(*this, clip, 1.0f, false, removeWhenDone_ ? AudioEventKind::AtPoint : AudioEventKind::Play);
}

void AudioSource::stop() {
  // Unlike the restart in play(), this ends the one-shots too and reports each voice. A null
  // audio_ means the source has never been bound to the system, so it has nothing to stop.
  if (audio_) audio_->stopVoices(*this, false, true);
}

void AudioSource::pause() {
  if (audio_) audio_->setPaused(*this, true);
}

void AudioSource::unPause() {
  if (audio_) audio_->setPaused(*this, false);
}

void AudioSource::playOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!oneShot) return;
  if (!isActiveAndEnabled()) {
    logWarning("AudioSource on " + name() + " cannot play: it is disabled or inactive");
    return;
  }
  audio().startVoice(*this, oneShot, volumeScale, true, AudioEventKind::OneShot);
}

bool AudioSource::isPlaying() const { return audio_ && audio_->isPlaying(*this); }

bool AudioSource::isPaused() const { return audio_ && audio_->isPaused(*this); }

void AudioSource::onEnable() {
  audio();
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
  if (audio_) audio_->forget(*this, true);
}

void AudioSource::onDestroy() {
  if (audio_) audio_->forget(*this, true);
}

// --- AudioListener ----------------------------------------------------------------------------

AudioListener::~AudioListener() {
  if (audio_) audio_->removeListener(*this);
}

void AudioListener::onEnable() {
  audio_ = &AudioSystem::of(engine());
  audio_->addListener(*this);
}

void AudioListener::onDisable() {
  if (audio_) audio_->removeListener(*this);
}

// --- AudioSystem ------------------------------------------------------------------------------

AudioSystem& AudioSystem::of(Engine& engine) {
  // One system per engine, found again under this resource key. The first caller creates it, and
  // the resources share ownership while the engine is handed a reference.
  if (auto existing = engine.resources().find<AudioSystem>("AudioSystem")) return *existing;
  auto audio = std::make_shared<AudioSystem>(engine);
  engine.resources().add("AudioSystem", audio);
  engine.addSystem(*audio, SystemPriority::Audio);
  return *audio;
}

AudioSystem::AudioSystem(Engine& engine)
    : engine_(&engine), mixer_(std::make_shared<AudioMixer>(kDefaultSampleRate)) {
  // Has to be the first entry: groupIndex() and findGroup() search from 1, and 0 doubles as the
  // fallback index.
  groups_.push_back({""});  // the master
  groupIndex(kMusicGroup);
  groupIndex(kSfxGroup);
}

AudioSystem::~AudioSystem() {
  // A device must stop pulling before anything it could reach goes.
  backend_.reset();
}

size_t AudioSystem::voiceCount() const { return voices_.size(); }

void AudioSystem::addClip(AudioClipPtr clip) {
  if (!clip) return;
  // Copied out first, since the next line moves the clip away in the same call that needs its
  // name.
  const std::string name = clip->name();
  engine_->resources().add<AudioClip>(name, std::move(clip));
}

// Turns a name into the index the mixer uses, adding the group on first use. Groups are not
// removed, so an index stays valid. When the table is full, the name falls back to 0, the master.
int AudioSystem::groupIndex(std::string_view name) {
  if (name.empty()) return 0;
  for (size_t i = 1; i < groups_.size(); ++i)
    if (groups_[i].name == name) return static_cast<int>(i);
  if (groups_.size() >= static_cast<size_t>(AudioMixer::kMaxGroups)) {
    logWarning("Audio: too many output groups, \"" + std::string(name) + "\" plays to the master");
    return 0;
  }
  groups_.push_back({std::string(name)});
  return static_cast<int>(groups_.size() - 1);
}

// A lookup that never adds a group, which lets the const getters use it. An unknown name gives
// null, and so does the master's empty name.
const AudioSystem::Group* AudioSystem::findGroup(std::string_view name) const {
  for (size_t i = 1; i < groups_.size(); ++i)
    if (groups_[i].name == name) return &groups_[i];
  return nullptr;
}

void AudioSystem::sendGroup(int index) {
  const Group& g = groups_[static_cast<size_t>(index)];
  // Muting is sent as a gain of 0 while the stored volume stays untouched, so unmuting brings the
  // old level back.
  mixer_->setGroupGain(index, g.muted ? 0.0f : g.volume);
}

void AudioSystem::setGroupVolume(std::string_view group, float volume) {
  if (group.empty()) return setMasterVolume(volume);
  const int i = groupIndex(group);
  // Index 0 here means there was no room for the group; going on would overwrite the master's
  // entry.
  if (i == 0) return;
  groups_[static_cast<size_t>(i)].volume = std::clamp(finiteOr(volume, 1.0f), 0.0f, 1.0f);
  sendGroup(i);
}

float AudioSystem::groupVolume(std::string_view group) const {
  if (group.empty()) return masterVolume_;
  const Group* g = findGroup(group);
  return g ? g->volume : 1.0f;
}

void AudioSystem::setGroupMuted(std::string_view group, bool muted) {
  const int i = groupIndex(group);
  if (i == 0) return;
  groups_[static_cast<size_t>(i)].muted = muted;
  sendGroup(i);
}

bool AudioSystem::groupMuted(std::string_view group) const {
  const Group* g = findGroup(group);
  return g && g->muted;
}

void AudioSystem::setMasterVolume(float volume) {
  masterVolume_ = std::clamp(finiteOr(volume, 1.0f), 0.0f, 1.0f);
  mixer_->setMasterGain(masterVolume_);
}

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = std::move(backend);
  if (backend_) backend_->attached(*this);
}

// Works out everything the mixer needs from the source's public fields, which game code may set to
// anything, so each number is checked for NaN and limited here. It is not a pure read: an output
// group seen for the first time is registered through groupIndex().
VoiceParams AudioSystem::paramsFor(const AudioSource& source, const Voice& voice) {
  VoiceParams p;
  const float volume = std::clamp(finiteOr(source.volume, 0.0f), 0.0f, 1.0f);
  // The scale has no upper limit, so a one-shot can be louder than its source's volume.
  p.gain = source.mute ? 0.0f : volume * std::max(finiteOr(voice.scale, 0.0f), 0.0f);
  p.pan = std::clamp(finiteOr(source.panStereo, 0.0f), -1.0f, 1.0f);
  p.pitch = std::clamp(finiteOr(source.pitch, 1.0f), kMinPitch, kMaxPitch);
  p.loop = !voice.oneShot && source.loop;
  p.paused = voice.paused;
  p.group = static_cast<std::uint8_t>(groupIndex(source.outputGroup));
  const float blend = clamp01(finiteOr(source.spatialBlend, 0.0f));
  // With no listener, a 3D source plays as a flat one, with its own pan and no distance loss.
  if (const AudioListener* ear = listener(); ear && blend > 0) {
    const Vec3 offset = source.transform().position() - ear->transform().position();
    const float d = offset.length();
    const float att = rolloffGain(source.rolloff, d, source.minDistance, source.maxDistance);
    // At the listener's own position there is no direction to divide out, so the sound stays in
    // the middle.
    const float side = d > 1e-4f ? dot(offset / d, ear->transform().right()) : 0.0f;
    // The blend fades between flat and 3D. With an attenuation of 0.25 and a blend of 0.5, the
    // gain is multiplied by 0.625; at a blend of 1, by the full 0.25.
    p.gain *= lerp(1.0f, att, blend);
    p.pan = lerp(p.pan, side * kSpatialPanDepth, blend);
  }
  return p;
}

std::uint32_t AudioSystem::startVoice(AudioSource& source, const AudioClipPtr& clip, float scale, bool oneShot,
                                      AudioEventKind kind) {
  if (!clip || clip->frames() == 0) return 0;
  // A clip without samples still starts: the mixer keeps its time in silence, and this moves its
  // pending job forward.
  if (!clip->ready()) wantClip(*clip);
  Voice v;
  v.id = nextVoice_++;
  // Id 0 is what this method returns for "no voice", so the counter skips it when it wraps.
  if (nextVoice_ == 0) nextVoice_ = 1;
  v.source = &source;
  v.clip = clip;
  v.scale = scale;
  v.oneShot = oneShot;
  v.sent = paramsFor(source, v);
  mixer_->start(v.id, clip, v.sent);
  // Comes after paramsFor(), because the event takes pitch and loop from v.sent, and before the
  // move below empties v.
  report(kind, source, v);
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

// The record goes at once, while the mixer may still be fading the voice out; its finished id then
// matches nothing in collectFinished() and is skipped. Events are sent while voices_ is being
// compacted, so a backend must not start or stop voices from its event handler.
void AudioSystem::stopVoices(AudioSource& source, bool mainOnly, bool reportStop) {
  std::erase_if(voices_, [&](const Voice& v) {
    if (v.source != &source || (mainOnly && v.oneShot)) return false;
    mixer_->stop(v.id);
    if (reportStop) report(AudioEventKind::Stop, source, v);
    return true;
  });
}

void AudioSystem::setPaused(AudioSource& source, bool paused) {
  for (Voice& v : voices_) {
    if (v.source != &source || v.paused == paused) continue;
    v.paused = paused;
    v.sent = paramsFor(source, v);
    mixer_->update(v.id, v.sent);
  }
}

bool AudioSystem::isPlaying(const AudioSource& source) const {
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == &source && !v.paused; });
}

// Looks at the main voice alone, while isPlaying() counts one-shots too. A one-shot started during
// a pause therefore makes both true.
bool AudioSystem::isPaused(const AudioSource& source) const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.source == &source && !v.oneShot && v.paused; });
}

void AudioSystem::forget(AudioSource& source, bool reportStop) { stopVoices(source, false, reportStop); }

void AudioSystem::addListener(AudioListener& l) {
  // Adding a listener again moves it to the end instead of listing it twice.
  std::erase(listeners_, &l);
  listeners_.push_back(&l);
}

void AudioSystem::removeListener(AudioListener& l) { std::erase(listeners_, &l); }

void AudioSystem::report(AudioEventKind kind, const AudioSource& source, const Voice& voice) const {
  if (!backend_) return;
  AudioEvent e;
  e.kind = kind;
  e.clip = voice.clip->name();
  e.object = source.gameObject().name();
  e.group = source.outputGroup;
  // The source's own level, before mute, distance and group gains, so a muted source still reports
  // its volume.
  e.volume = std::clamp(finiteOr(source.volume, 0.0f), 0.0f, 1.0f) * voice.scale;
  e.pitch = voice.sent.pitch;
  e.loop = voice.sent.loop;
  e.spatialBlend = clamp01(finiteOr(source.spatialBlend, 0.0f));
  e.position = source.transform().position();
  e.frame = engine_->time().frameCount();
  backend_->event(e);
}

void AudioSystem::beginFrame(Engine& engine) {
  if (stream_) takeStreamNotes();
  // In the background nothing is heard and nothing moves on, as on a phone.
  if (engine.applicationPaused() != outputPaused_) {
    outputPaused_ = engine.applicationPaused();
    mixer_->setOutputPaused(outputPaused_);
  }
}

// The order matters: updates are queued before the mix so this frame's sound uses them, and
// finished voices are collected after it so their Ended events go out in the same frame.
void AudioSystem::render(Engine& engine) {
  if (backend_) backend_->update();
  // Every playing voice follows its source: volume, pitch, loop, group, and where it is now.
  for (Voice& v : voices_) {
    const VoiceParams p = paramsFor(*v.source, v);
    if (p != v.sent) {
      v.sent = p;
      mixer_->update(v.id, p);
    }
  }
  // A backend that pulls drives the mixer itself; mixing here as well would advance every voice
  // twice. Unscaled time keeps sound at normal speed when game time is slowed.
  if (!backend_ || !backend_->pullsMix()) advanceMix(engine.time().unscaledDeltaTime());
  collectFinished();
}

// Carries the fraction of a frame over to the next call so that no time is lost. At 144 calls a
// second and 48 kHz, each wants 333.33 frames, giving 333, 333, then 334.
void AudioSystem::advanceMix(double seconds) {
  seconds = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, kMaxMixSeconds);
  // The small allowance keeps 1/60 s at 48 kHz at exactly 800 frames despite rounding.
  const double wanted = seconds * mixer_->sampleRate() + pendingFrames_;
  const size_t frames = static_cast<size_t>(std::floor(wanted + 1e-6));
  // The allowance can round up past the wanted amount, which would leave a tiny negative
  // remainder.
  pendingFrames_ = std::max(0.0, wanted - static_cast<double>(frames));
  scratch_.resize(2 * frames);
  // Called even for zero frames, so that queued commands are still applied.
  mixer_->render(scratch_.data(), frames);
  if (backend_ && frames > 0) backend_->mixed(scratch_);
}

void AudioSystem::collectFinished() {
  for (VoiceId id : mixer_->takeFinished()) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    if (it == voices_.end()) continue;  // stopped already
    // Copied out because erasing the record invalidates the iterator, and the source is needed
    // afterwards.
    AudioSource* source = it->source;
    report(AudioEventKind::Ended, *source, *it);
    voices_.erase(it);
    // Another voice still sounding on the source puts the removal off until that one ends, and the
    // last check avoids destroying an object twice.
    if (source->removeWhenDone_ && !isPlaying(*source) && !source->gameObject().isDestroyed())
      engine_->destroy(source->gameObject());
  }
}

}  // namespace qv
