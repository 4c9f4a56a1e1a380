#include "game/combat/audio/audio_player.h"

#include "game/combat/audio/global_audio_player.h"
#include "game/combat/audio/sound_switch.h"
#include "game/combat/units/game_settings.h"
#include "game/combat/units/time_to_live.h"
#include "platform/log.h"
#include "platform/random.h"

namespace Strikor {
namespace {

const qv::AudioClipPtr kNoClip;

qv::Transform& rootOf(qv::Transform& t) {
  qv::Transform* r = &t;
  while (r->parent()) r = r->parent();
  return *r;
}

void logNoSfx(std::string_view name) { qv::logDebug("no sfx found with name: " + std::string(name)); }

}  // namespace

void AudioPlayer::awake() {
  GlobalAudioPlayer::audioPlayer = this;
  source = gameObject().getComponent<qv::AudioSource>();
  if (auto settings = GameSettings::find(engine())) {
    musicVolume = settings->MusicVolume;
    sfxVolume = settings->SFXVolume;
  }
}

void AudioPlayer::onDestroy() {
  // The class-wide pointer must not outlive the player it points to.
  if (GlobalAudioPlayer::audioPlayer == this) GlobalAudioPlayer::audioPlayer = nullptr;
}

const qv::AudioClipPtr& AudioPlayer::pickClip(const AudioItem& item) const {
  if (item.clip.empty()) return kNoClip;
  return item.clip[static_cast<size_t>(qv::Random::global().range(0, static_cast<int>(item.clip.size())))];
}

void AudioPlayer::playSFX(std::string_view name) {
  if (!soundSwitchOn()) return;
  bool found = false;
  for (const AudioItem& item : AudioList) {
    if (item.name != name) continue;
    found = true;
    const qv::AudioClipPtr& clip = pickClip(item);
    if (!source || !clip) continue;  // nothing to play it with, or nothing to play
    source->playOneShot(clip);
    // The volume and loop flag are set after the one-shot starts: it follows them from the
    // next frame on, as the shared source's sounds always have.
    source->volume = item.volume * sfxVolume;
    source->loop = item.loop;
  }
  if (!found) logNoSfx(name);
}

void AudioPlayer::playSFXAtPosition(std::string_view name, qv::Vec3 worldPosition) {
  playSFXAtPosition(name, worldPosition, &rootOf(transform()));
}

void AudioPlayer::playSFXAtPosition(std::string_view name, qv::Vec3 worldPosition, qv::Transform* parent) {
  if (!soundSwitchOn()) return;
  qv::Engine& e = engine();
  const float now = static_cast<float>(e.time().time());
  bool found = false;
  for (AudioItem& item : AudioList) {
    if (item.name != name) continue;
    found = true;
    if (item.playedPositional && now - item.lastTimePlayed < item.MinTimeBetweenCall) return;
    item.lastTimePlayed = now;
    item.playedPositional = true;
    const qv::AudioClipPtr& clip = pickClip(item);
    // An entry without clips has nothing to play; an object for it would never go away.
    if (!clip) continue;

    e.build([&] {
      qv::GameObject& obj = e.createObject(item.name, parent);
      obj.transform().setPosition(worldPosition);
      auto& voice = obj.addComponent<qv::AudioSource>();
      voice.clip = clip;
      voice.spatialBlend = 1.0f;
      voice.minDistance = 4.0f;
      voice.volume = item.volume * sfxVolume;
      voice.outputGroup = source ? source->outputGroup : std::string();
      voice.loop = item.loop;
      voice.playOnAwake = true;
      // Looping sounds stay until their parent goes.
      if (!item.loop) obj.addComponent<TimeToLive>().LifeTime = clip->length();
    });
  }
  if (!found) logNoSfx(name);
}

void AudioPlayer::playMusic(std::string_view name) {
  if (!musicSwitchOn()) return;
  qv::Engine& e = engine();
  e.build([&] {
    qv::GameObject& obj = e.createObject("Music");
    auto& music = obj.addComponent<qv::AudioSource>();
    music.outputGroup = std::string(qv::AudioSystem::kMusicGroup);
    for (const AudioItem& item : AudioList) {
      if (item.name != name || item.clip.empty()) continue;
      music.clip = item.clip.front();
      music.loop = true;
      music.volume = item.volume * musicVolume;
      music.playOnAwake = true;
    }
  });
}

}  // namespace Strikor
