// The level bootstrap: the pieces it makes only when the scene lacks them and it is asked to,
// the settings, the first screen, the music after a second and only with the music switch on.
#include <gtest/gtest.h>

#include "game/combat/audio/audio_player.h"
#include "game/combat/camera/camera_follow.h"
#include "game/combat/level/level_init.h"
#include "game/combat/level/ui_manager.h"
#include "game/combat/units/input_manager.h"
#include "level_test_support.h"

namespace qv::test {
namespace {

class LevelStart : public LevelTest {
 protected:
  LevelStart() {
    engine.registerTemplate("AudioPlayer", [](Engine& e) -> GameObject& {
      GameObject& o = e.createObject("AudioPlayer");
      o.addComponent<AudioSource>();
      auto& player = o.addComponent<Strikor::AudioPlayer>();
      // This volume and the entry's 0.8 are both below 1 and differ, so the product of 0.4
      // expected later proves that both were applied.
      player.musicVolume = 0.5f;
      AudioItem music;
      // The playing music appears as an object named after the entry, and the tests find it by
      // this name.
      music.name = "Music";
      music.volume = 0.8f;
      music.clip = {std::make_shared<AudioClip>("theme", AudioSystem::kDefaultSampleRate, std::vector<float>(4410, 0.1f))};
      player.AudioList.push_back(music);
      return o;
    });
    engine.registerTemplate("InputManager", [](Engine& e) -> GameObject& {
      GameObject& o = e.createObject("InputManager");
      o.addComponent<InputManager>();
      return o;
    });
    engine.registerTemplate("UI", [](Engine& e) -> GameObject& {
      GameObject& o = e.createObject("UI");
      auto& ui = o.addComponent<UIManager>();
      GameObject& title = e.createObject("Title", &o.transform());
      // Starts hidden, so the test of the first screen can see it being switched on.
      title.setActive(false);
      ui.UIMenus.push_back({"Title", &title});
      return o;
    });
    engine.registerTemplate("GameCamera", [](Engine& e) -> GameObject& {
      GameObject& o = e.createObject("GameCamera");
      o.addComponent<CameraFollow>();
      return o;
    });
  }

  // One flag sets all four creation switches; the bootstrap does its work while this call runs, so
  // the tests can look at the result without a frame.
  LevelInit& level(bool create, const std::string& menu = {}) {
    return engine.build([&]() -> LevelInit& {
      GameObject& o = engine.createObject("LevelInit");
      // The camera that is made takes over this position. Three different numbers show which
      // coordinate was copied.
      o.transform().localPosition = {1, 2, 3};
      auto& init = o.addComponent<LevelInit>();
      init.createUI = init.createInputManager = init.createAudioPlayer = init.createGameCamera = create;
      init.showMenuAtStart = menu;
      return init;
    });
  }
};

TEST_F(LevelStart, MakesWhatTheSceneLacksOnlyWhenAsked) {
  level(false);
  for (const char* name : {"AudioPlayer", "InputManager", "UI", "GameCamera", "Music"})
    EXPECT_TRUE(objectsNamed(name).empty()) << name;

  // The first bootstrap made nothing, so this one still finds every piece lacking.
  LevelInit& init = level(true);
  for (const char* name : {"AudioPlayer", "InputManager", "UI", "GameCamera"})
    EXPECT_EQ(objectsNamed(name).size(), 1u) << name;
  EXPECT_EQ(init.audioplayer.get(), objectsNamed("AudioPlayer").front());
  ASSERT_TRUE(init.camera);
  EXPECT_FLOAT_EQ(init.camera->transform().position().y, 2);
  EXPECT_FLOAT_EQ(init.camInitialPos.z, 3);

  // A second bootstrap finds them all there and makes none again.
  LevelInit& again = level(true);
  for (const char* name : {"AudioPlayer", "InputManager", "UI", "GameCamera"})
    EXPECT_EQ(objectsNamed(name).size(), 1u) << name;
  // The handles refer only to pieces that this bootstrap made itself, so they stay empty when the
  // pieces were already there.
  EXPECT_FALSE(again.audioplayer);
  EXPECT_FALSE(again.camera);
}

TEST_F(LevelStart, TheMusicStartsASecondLaterWithTheEntrysVolumeAndLoops) {
  // Set before the level is built. The second argument is the music switch, as the next test shows
  // by turning only that one off.
  overrideSoundSwitches(true, true);
  level(true);
  frames(54);  // 0.9 s
  EXPECT_TRUE(objectsNamed("Music").empty());
  // 66 frames in all or 1.1 s, just past the delay of one second.
  frames(12);
  ASSERT_EQ(objectsNamed("Music").size(), 1u);
  auto* source = objectsNamed("Music").front()->getComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->loop);
  // The entry's volume times the player's music volume: 0.8 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(source->volume, 0.8f * 0.5f);
  ASSERT_TRUE(source->clip);
  EXPECT_EQ(source->clip->name(), "theme");
}

TEST_F(LevelStart, WithTheMusicSwitchOffThereIsNoMusicObject) {
  overrideSoundSwitches(true, false);
  level(true);
  // Two seconds are twice the delay, so the music is truly absent and not merely late.
  frames(120);
  EXPECT_TRUE(objectsNamed("Music").empty());
}

TEST_F(LevelStart, AppliesTheSettingsAndShowsTheFirstScreen) {
  auto settings = std::make_shared<GameSettings>();
  settings->timeScale = 0.5f;
  // The settings must be among the resources before the level is built, because the bootstrap
  // looks them up by this name and applies them straight away.
  engine.resources().add(std::string(GameSettings::kResourceName), settings);
  LevelInit& init = level(true, "Title");
  EXPECT_EQ(init.settings, settings);
  EXPECT_DOUBLE_EQ(engine.time().timeScale(), 0.5);
  GameObject* ui = objectsNamed("UI").front();
  EXPECT_TRUE(ui->transform().find("Title")->gameObject().activeSelf());
}

TEST_F(LevelStart, ResetCameraPutsTheMadeCameraBackOnThePlayer) {
  LevelInit& init = level(true);
  GameObject& player = engine.createObject("Hero");
  player.transform().localPosition = {4, 0, 0};
  // Moves the camera well away, so that the reset has something to undo.
  init.camera->transform().setPosition({9, 9, 9});
  init.ResetCamera(player);
  // The camera returns to the x of 1 where it was made, not to the player's x of 4. The player
  // only becomes the target it follows.
  EXPECT_FLOAT_EQ(init.camera->transform().position().x, 1);
  EXPECT_EQ(init.camera->getComponent<CameraFollow>()->target.get(), &player.transform());
}

}  // namespace
}  // namespace qv::test
