// Sound effects by name: the switch, names, minimum intervals, positional objects, volumes.
#include "game/combat/audio/audio_player.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "game/combat/audio/global_audio_player.h"
#include "game/combat/audio/play_sfx_on_start.h"
#include "game/combat/audio/sound_switch.h"
#include "game/combat/units/game_settings.h"
#include "platform/headless/audio_recorder.h"
#include "platform/log.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using Strikor::AudioPlayer;

AudioClipPtr clip(const std::string& name, float seconds) {
  const int rate = AudioSystem::kDefaultSampleRate;
  return std::make_shared<AudioClip>(name, rate, std::vector<float>(static_cast<size_t>(seconds * rate), 0.1f));
}

AudioItem item(const std::string& name, AudioClipPtr c, float minTime = 0, bool loop = false) {
  AudioItem i;
  i.name = name;
  i.clip = {std::move(c)};
  i.MinTimeBetweenCall = minTime;
  i.loop = loop;
  return i;
}

class UnitsAudio : public EngineTest {
 protected:
  UnitsAudio() : recorder(HeadlessAudio::install(engine)) {}

  AudioPlayer& makePlayer(std::vector<AudioItem> list) {
    return engine.build([&]() -> AudioPlayer& {
      GameObject& o = engine.createObject("AudioPlayer");
      o.addComponent<AudioSource>();
      auto& p = o.addComponent<AudioPlayer>();
      p.AudioList = std::move(list);
      return p;
    });
  }
  size_t objectsNamed(std::string_view name) const {
    size_t n = 0;
    for (GameObject* o : engine.objects()) n += o->name() == name;
    return n;
  }

  HeadlessAudio& recorder;
};

TEST_F(UnitsAudio, SwitchOffSilencesEveryPathWithoutALogAndEmptyNamesNeverLog) {
  makePlayer({item("Hit", clip("hit", 0.1f))});
  frames(1);
  struct Case {
    bool soundOn;
    const char* name;
    size_t plays;
    bool logged;
  };
  const Case cases[] = {
      {false, "Hit", 0, false},   {false, "Nope", 0, false},  // off: neither sound nor log
      {true, "", 0, false},                                   // empty: ignored quietly
      {true, "Nope", 0, true},    {true, "Hit", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.soundOn ? "on, " : "off, ") + c.name);
    overrideSoundSwitches(c.soundOn, std::nullopt);
    LogCapture logs;
    recorder.clear();
    const size_t before = engine.objectCount();
    GlobalAudioPlayer::PlaySFX(c.name);
    GlobalAudioPlayer::PlaySFXAtPosition(c.name, {1, 0, 0});
    frames(1);
    EXPECT_EQ(recorder.count(AudioEventKind::OneShot), c.plays);
    EXPECT_EQ(recorder.count(AudioEventKind::Play), c.plays);
    EXPECT_EQ(engine.objectCount() - before, c.plays);
    EXPECT_EQ(logs.count(LogLevel::Debug), c.logged ? 2u : 0u);
    if (c.logged) {
      EXPECT_TRUE(logs.has(LogLevel::Debug, std::string("no sfx found with name: ") + c.name));
    }
  }
}

TEST_F(UnitsAudio, PositionalSoundKeepsItsMinimumIntervalButNotTheOneShot) {
  makePlayer({item("Step", clip("step", 0.05f), 0.5f)});
  // The very first request plays, even in the first half-second of the run.
  GlobalAudioPlayer::PlaySFXAtPosition("Step", {});
  frames(12);  // 0.2 s
  GlobalAudioPlayer::PlaySFXAtPosition("Step", {});
  GlobalAudioPlayer::PlaySFX("Step");
  GlobalAudioPlayer::PlaySFX("Step");
  frames(1);
  EXPECT_EQ(recorder.count(AudioEventKind::OneShot, "step"), 2u);
  EXPECT_EQ(recorder.count(AudioEventKind::Play, "step"), 1u);
  frames(18);  // 0.5 s after the first
  GlobalAudioPlayer::PlaySFXAtPosition("Step", {});
  frames(1);
  EXPECT_EQ(recorder.count(AudioEventKind::Play, "step"), 2u);
}

TEST_F(UnitsAudio, EveryEntryOfANamePlaysAndPositionalObjectsLeaveWhenTheirClipEnds) {
  makePlayer({item("Hit", clip("hit-a", 0.1f)), item("Hit", clip("hit-b", 0.1f)), item("Hum", clip("hum", 0.1f), 0, true)});
  GameObject& fighter = engine.createObject("Fighter");
  fighter.transform().localPosition = {3, 0, 0};
  frames(1);

  GlobalAudioPlayer::PlaySFX("Hit");
  GlobalAudioPlayer::PlaySFXAtPosition("Hit", {3, 1, 0}, &fighter.transform());
  GlobalAudioPlayer::PlaySFXAtPosition("Hum", {3, 1, 0}, &fighter.transform());
  frames(1);
  EXPECT_EQ(recorder.count(AudioEventKind::OneShot), 2u);
  const auto played = recorder.events(AudioEventKind::Play);
  ASSERT_EQ(played.size(), 3u);
  for (const AudioEvent& e : played) {
    EXPECT_EQ(e.spatialBlend, 1.0f);
    EXPECT_EQ(e.position, (Vec3{3, 1, 0}));
  }
  EXPECT_EQ(objectsNamed("Hit"), 2u);
  EXPECT_EQ(fighter.transform().childCount(), 3u);

  frames(10);  // past the clips' 0.1 s: the one-off sounds are gone, the loop stays
  EXPECT_EQ(objectsNamed("Hit"), 0u);
  EXPECT_EQ(objectsNamed("Hum"), 1u);
}

TEST_F(UnitsAudio, SoundAtAppearancePlaysUnderItsObject) {
  makePlayer({item("Pop", clip("pop", 0.1f))});
  auto& appear = engine.build([&]() -> PlaySFXOnStart& {
    GameObject& o = engine.createObject("Pickup");
    o.transform().localPosition = {0, 2, 0};
    auto& p = o.addComponent<PlaySFXOnStart>();
    p.sfx = "Pop";
    return p;
  });
  frames(2);
  EXPECT_EQ(recorder.count(AudioEventKind::Play, "pop"), 1u);
  EXPECT_EQ(appear.transform().childCount(), 1u);
}

TEST_F(UnitsAudio, VolumesComeFromGameSettingsAndARemovedPlayerIsForgotten) {
  AudioPlayer& plain = makePlayer({});
  EXPECT_EQ(plain.musicVolume, 1.0f);
  EXPECT_EQ(plain.sfxVolume, 1.0f);

  auto settings = std::make_shared<GameSettings>();
  engine.resources().add(std::string(GameSettings::kResourceName), settings);
  AudioPlayer& configured = makePlayer({item("Hit", clip("hit", 0.1f))});
  EXPECT_EQ(configured.musicVolume, 0.7f);
  EXPECT_EQ(configured.sfxVolume, 0.9f);
  EXPECT_EQ(GlobalAudioPlayer::audioPlayer, &configured);  // the newest one

  engine.destroy(configured.gameObject());
  frames(1);
  EXPECT_EQ(GlobalAudioPlayer::audioPlayer, nullptr);
  GlobalAudioPlayer::PlaySFX("Hit");  // nothing to play with, and no crash
  EXPECT_EQ(recorder.count(AudioEventKind::OneShot), 0u);
}

}  // namespace
}  // namespace qv::test
