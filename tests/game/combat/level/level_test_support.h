// What the tests of the arena's objects share: a headless engine with an audio player that
// knows the sounds they play, a hittable stand-in, and counting of objects by name.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/combat/audio/audio_player.h"
#include "game/combat/audio/sound_switch.h"
#include "game/combat/units/damage_object.h"
#include "platform/headless/audio_recorder.h"
#include "support/engine_fixture.h"

namespace qv::test {

/// Something hittable that records the damage of every hit.
class HitRecorder : public Component, public IDamagable<DamageObject> {
 public:
  std::vector<int> hits;
  void Hit(const DamageObject& d) override { hits.push_back(d.damage); }
};

class LevelTest : public EngineTest {
 protected:
  LevelTest() : recorder(HeadlessAudio::install(engine)) { overrideSoundSwitches(true, std::nullopt); }

  /// An audio player whose table has one short clip of the same name for each sound.
  void makeAudioPlayer(std::initializer_list<std::string_view> sounds) {
    engine.build([&] {
      GameObject& o = engine.createObject("AudioPlayer");
      o.addComponent<AudioSource>();
      auto& player = o.addComponent<Strikor::AudioPlayer>();
      for (std::string_view name : sounds) {
        AudioItem item;
        item.name = std::string(name);
        item.clip = {std::make_shared<AudioClip>(item.name, AudioSystem::kDefaultSampleRate,
                                                 std::vector<float>(4410, 0.1f))};
        player.AudioList.push_back(std::move(item));
      }
    });
  }

  /// A template of that name: an empty object.
  void registerMarker(const std::string& name) {
    engine.registerTemplate(name, [name](Engine& e) -> GameObject& { return e.createObject(name); });
  }

  std::vector<GameObject*> objectsNamed(std::string_view name) const {
    std::vector<GameObject*> found;
    for (GameObject* o : engine.objects())
      if (o->name() == name && !o->isDestroyed()) found.push_back(o);
    return found;
  }

  HeadlessAudio& recorder;
};

}  // namespace qv::test
