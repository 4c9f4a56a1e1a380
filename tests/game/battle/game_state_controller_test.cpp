// The battle scene's state controller: normal time at the start, the power-up art, the test
// flag, the result sounds' switch, and the way back to the main screen.
#include "game/battle/game_state_controller.h"

#include <gmock/gmock.h>

#include "battle_scene_fixture.h"
#include "content/scenes/older_main_screen.h"

namespace qv::test {
namespace {

class GameStateControllerTest : public BattleSceneTest {};

TEST_F(GameStateControllerTest, TheSceneStartsInNormalTimeWithTheControllerPublished) {
  engine.time().setTimeScale(0.1);  // a slow motion left behind by the previous round
  loadBattle();
  EXPECT_DOUBLE_EQ(engine.time().timeScale(), 1.0);
  ASSERT_NE(GameStateController::instance(), nullptr);
  EXPECT_EQ(&state().audioSource->gameObject(), &state().gameObject());
  engine.loadScene("FL-MainScreen");
  frames(1);
  EXPECT_EQ(GameStateController::instance(), nullptr);
}

TEST_F(GameStateControllerTest, BoughtPowerUpsShowTheDoubledButtonArt) {
  struct Case {
    bool kick, punch;
    const char* kickArt;
    const char* punchArt;
  };
  for (const Case& c : {Case{false, false, "", ""}, Case{true, false, "kick-2x", ""}, Case{true, true, "kick-2x", "punch-2x"}}) {
    SCOPED_TRACE(std::string(c.kickArt) + "/" + c.punchArt);
    gsm().isDoubleKick = c.kick;
    gsm().isDoublePunch = c.punch;
    loadBattle();
    EXPECT_EQ(state().kickBtn->spriteName(), c.kickArt);
    EXPECT_EQ(state().punchBtn->spriteName(), c.punchArt);
  }
}

TEST_F(GameStateControllerTest, TheTestFlagComesFromTheSceneAndStartsAsTheBuildSetting) {
  Settings::global().set(GameStateController::kTestBuildSetting, "true");
  EXPECT_TRUE(GameStateController().isTestMode);
  Settings::global().set(GameStateController::kTestBuildSetting, "false");
  EXPECT_FALSE(GameStateController().isTestMode);

  for (bool test : {true, false}) {
    testMode = test;
    loadBattle();
    EXPECT_EQ(gsm().isTesting, test);
    // The battle controller set the fighters up with the scene's flag, not the previous one.
    EXPECT_EQ(enemyHp().MaxHp == GameController::kTestingHp, test);
  }
}

TEST_F(GameStateControllerTest, TheResultSoundPlaysOnlyWithTheSoundSwitchOn) {
  for (int sound : {1, 2}) {
    SCOPED_TRACE(sound);
    gsm().sound = sound;
    testMode = true;
    bm().resetBattleInfo();
    loadBattle();
    toFight();
    winRound();
    toFight();
    controller().onEnemyDead(&enemyObject());
    ASSERT_TRUE(runGame(GameController::kSlowMotionSeconds + 0.05));
    EXPECT_EQ(state().audioSource->clip, youWin);
    EXPECT_EQ(state().audioSource->isPlaying(), sound == 1);
  }
}

TEST_F(GameStateControllerTest, LeavingAPausedBattleForTheMainScreenRunsTimeAgain) {
  loadBattle();
  toFight();
  state().pauseOrResumeGame();
  ASSERT_DOUBLE_EQ(engine.time().timeScale(), 0.0);
  GameObject& overlay = *state().loadingUI;
  state().showMainMenu();
  EXPECT_DOUBLE_EQ(engine.time().timeScale(), 1.0);
  EXPECT_TRUE(overlay.activeSelf());
  frames(1);
  EXPECT_EQ(engine.activeScene(), "FL-MainScreen");
  EXPECT_FALSE(gsm().shouldShowLevelUI);
}

TEST_F(GameStateControllerTest, TheLevelListOpensOnTheOlderMainScreen) {
  // A build without the older flow: the request waits on the main screen.
  loadBattle();
  state().showLevelManager();
  frames(1);
  EXPECT_EQ(engine.activeScene(), "FL-MainScreen");
  EXPECT_TRUE(gsm().shouldShowLevelUI);

  content::registerOlderMainScreen(engine);
  loadBattle();
  state().showLevelManager();
  frames(2);
  EXPECT_EQ(engine.activeScene(), "MainScreen");
  GameObject* grid = engine.find("LevelUI");
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->activeInHierarchy());
  EXPECT_FALSE(gsm().shouldShowLevelUI);
}

}  // namespace
}  // namespace qv::test
