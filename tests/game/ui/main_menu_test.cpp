// The main screen end to end: what a first start shows, fight and training with an injured
// fighter, the settings switches across a restart, and the way back from a paused battle.
#include <gmock/gmock.h>

#include "game/battle/battle_manager.h"
#include "game/services/facebook_handler.h"
#include "game/ui/main_screen_fixture.h"
#include "platform/audio.h"
#include "platform/headless/audio_recorder.h"
#include "platform/settings.h"

namespace qv::test {
namespace {

using Wux::GlobalPlayerData;

TEST_F(MainScreenTest, AFirstStartShowsTheStartingCoinsAndTheCurrentPair) {
  openMainScreen();
  EXPECT_EQ(menu().lblCoins->text, "150");
  EXPECT_EQ(spriteOf(menu().player.get()), "portrait-fighter-1");
  EXPECT_EQ(spriteOf(menu().opponent.get()), "portrait-opponent-1");
  EXPECT_EQ(menu().lblPlayerName->text, "KAI");
  EXPECT_EQ(menu().lblOpponentName->text, "RONIN");
  // The scene hands its settings and the roster to the game state.
  EXPECT_EQ(gsm().battleWonReward, 35);
  EXPECT_FALSE(gsm().isTesting);
  EXPECT_EQ(gsm().players.size(), 6u);
  EXPECT_EQ(gsm().enemies.size(), 8u);
  // Every button of the menu is there by its name; the video one only while a video is loaded.
  for (const char* name : {"Fight", "Training", "ChangePlayer", "ChangeOpponent", "Settings", "Share", "Coins"})
    EXPECT_NE(findButtonByPath(engine, name), nullptr) << name;
  EXPECT_EQ(findButtonByPath(engine, "Video"), nullptr);
}

TEST_F(MainScreenTest, TheVideoButtonFollowsTheRewardedVideoWithinAFrame) {
  openMainScreen();
  frames(2);  // the ads report their initialisation through the main-thread queue
  ads.fill(AdFormat::Rewarded);
  frames(1);
  ASSERT_NE(findButtonByPath(engine, "Video"), nullptr);
  ASSERT_TRUE(tap("Video"));  // on screen now: no longer loaded
  frames(1);
  EXPECT_EQ(findButtonByPath(engine, "Video"), nullptr);
}

TEST_F(MainScreenTest, FightWithAnInjuredFighterShowsTheAlertAndPayingStartsTheFightAtOnce) {
  openMainScreen();
  gsm().markDead();
  Wux::BattleManager::shared().round = 3;
  ASSERT_TRUE(tap("Fight"));
  frames(3);
  ASSERT_TRUE(alert.showing());
  EXPECT_EQ(alert.top()->title, "Player is Dead");
  EXPECT_EQ(engine.activeScene(), "FL-MainScreen");
  EXPECT_EQ(Wux::BattleManager::shared().round, 3);  // no reset either

  ASSERT_TRUE(pressAlertButton("Revive with 100 Coins."));
  EXPECT_EQ(gsm().coins, 50);
  EXPECT_FALSE(gsm().isPlayerDead(1));
  frames(1);
  EXPECT_EQ(engine.activeScene(), "Game");
  EXPECT_EQ(Wux::BattleManager::shared().round, 1);
  EXPECT_FALSE(GlobalPlayerData::isTraining);
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), "Fighter1");
  EXPECT_EQ(GlobalPlayerData::EnemyPrefab.get(), "Opponent1");
}

TEST_F(MainScreenTest, TrainingWithAnInjuredFighterLoadsTheBattle) {
  openMainScreen();
  gsm().markDead();
  ASSERT_TRUE(tap("Training"));
  EXPECT_NE(engine.find("LoadingOverlay"), nullptr);
  frames(1);
  EXPECT_FALSE(alert.showing());
  EXPECT_EQ(engine.activeScene(), "Game");
  EXPECT_TRUE(GlobalPlayerData::isTraining);
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), "Fighter1");
}

TEST_F(MainScreenTest, TheSettingsSwitchesFlipAndKeepTheirStateAcrossARestart) {
  openMainScreen();
  tapAndSettle("Settings");
  Wux::fl_settings& settings = *menu().settingsUI;
  EXPECT_EQ(spriteOf(dynamic_cast<Image*>(settings.btnSound->targetGraphic)), "sound-on");
  ASSERT_TRUE(tap("SettingsPanel/Sound"));
  ASSERT_TRUE(tap("SettingsPanel/Music"));
  EXPECT_EQ(spriteOf(dynamic_cast<Image*>(settings.btnSound->targetGraphic)), "sound-off");
  EXPECT_EQ(spriteOf(dynamic_cast<Image*>(settings.bntMusic->targetGraphic)), "music-off");
  EXPECT_FALSE(gsm().isSoundOn());
  tapAndSettle("SettingsPanel/Close");
  EXPECT_FALSE(settings.gameObject().activeSelf());

  // An orderly quit flushes the store; the next run's panel starts from the stored switches.
  prefs().flush();
  restart();
  openMainScreen();
  tapAndSettle("Settings");
  Wux::fl_settings& again = *menu().settingsUI;
  EXPECT_EQ(spriteOf(dynamic_cast<Image*>(again.btnSound->targetGraphic)), "sound-off");
  EXPECT_EQ(spriteOf(dynamic_cast<Image*>(again.bntMusic->targetGraphic)), "music-off");
  // A second tap restores the switch and its stored value.
  ASSERT_TRUE(tap("SettingsPanel/Music"));
  EXPECT_EQ(spriteOf(dynamic_cast<Image*>(again.bntMusic->targetGraphic)), "music-on");
  EXPECT_EQ(prefs().getInt("music", 0), 1);
}

TEST_F(MainScreenTest, HomeFromAPausedBattleReturnsToTheMainScreenWithTimeRunning) {
  openMainScreen();
  ASSERT_TRUE(tap("Fight"));
  frames(1);
  ASSERT_EQ(engine.activeScene(), "Game");
  frames(240);  // the countdown, then the fight
  ASSERT_TRUE(tap("Pause"));
  frames(2);
  ASSERT_EQ(engine.time().timeScale(), 0.0);
  ASSERT_TRUE(tap("Home"));
  EXPECT_NE(engine.find("LoadingOverlay"), nullptr);  // over the battle until the load replaces it
  frames(2);
  EXPECT_EQ(engine.activeScene(), "FL-MainScreen");
  EXPECT_EQ(engine.time().timeScale(), 1.0);
  const double before = engine.time().time();
  frames(30);
  EXPECT_GT(engine.time().time(), before + 0.4);
  // The run's services were kept, not started again.
  EXPECT_EQ(engine.findObjectsOfType<Wux::facebookHandler>().size(), 1u);
  EXPECT_EQ(menu().lblCoins->text, "150");
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST_F(MainScreenTest, ABattleStartedOnItsOwnFightsTheProfilesPairUnlessTheSettingsNameOne) {
  gsm().updatePlayerInfo(2, 3);
  Settings::global().set("game.opponent", "7");
  engine.loadScene("Game");
  frames(1);
  EXPECT_EQ(Wux::GlobalPlayerData::Player1Prefab.get(), "Fighter2");
  EXPECT_EQ(Wux::GlobalPlayerData::EnemyPrefab.get(), "Opponent7");
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST_F(MainScreenTest, TheMenuMusicFollowsTheSettingsSwitch) {
  AudioSystem::of(engine).loadClips(content::contentFolder() + "/sounds", AudioSystem::ClipSamples::Silent);
  HeadlessAudio::install(engine);
  openMainScreen();
  GameObject* music = engine.find("MenuMusic");
  ASSERT_NE(music, nullptr);
  AudioSource& source = *music->getComponent<AudioSource>();
  ASSERT_NE(source.clip, nullptr);
  EXPECT_TRUE(source.isPlaying());
  tapAndSettle("Settings");
  ASSERT_TRUE(tap("SettingsPanel/Music"));
  frames(1);
  EXPECT_FALSE(source.isPlaying());
  ASSERT_TRUE(tap("SettingsPanel/Music"));
  frames(1);
  EXPECT_TRUE(source.isPlaying());
}

}  // namespace
}  // namespace qv::test
