#include "game/state/game_state_manager.h"

#include <gmock/gmock.h>

#include <climits>
#include <string>
#include <vector>

#include "game/state/game_state_fixture.h"
#include "game/state/nrbf_test_support.h"
#include "game/state/prefstash_serialize.h"
#include "game/state/profile_codec.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Wux::BattleResult;
using Wux::GameStateManager;
using Wux::PlayerInfo;
using Wux::UserInfo;
using Wux::decodeProfile;
using Wux::encodeProfile;

constexpr const char* kDeadTitle = "Player is Dead";
constexpr const char* kReviveButton = "Revive with 100 Coins.";

std::string deadMessage(const std::string& remaining) {
  return "Selected player is dead. It will be revived in " + remaining + ". Revive/Change player to continue playing.";
}

class GameStateManagerTest : public GameStateTest {
 protected:
  LogCapture logs;
  /// The profile as it is stored now.
  UserInfo storedProfile() {
    auto user = decodeProfile(store->getString(".testArKit"));
    EXPECT_TRUE(user);
    return user ? *user : UserInfo{};
  }
  /// An inactive object standing in for the coins screen.
  GameObject& coinsScreen() {
    GameObject& screen = engine.createObject("InAppUI");
    screen.setActive(false);
    return screen;
  }
};

TEST_F(GameStateManagerTest, FirstStartUsesTheDefaultsAndANewProfile) {
  GameStateManager& g = gsm();
  EXPECT_EQ(g.coins, 150);
  EXPECT_TRUE(g.isSoundOn());
  EXPECT_TRUE(g.isMusicOn());
  EXPECT_EQ(g.level, 1);
  EXPECT_EQ(g.currentLevel(), 1);
  EXPECT_EQ(g.levelToLoad, 0);
  EXPECT_EQ(g.battleWonReward, 0);
  EXPECT_FALSE(g.isTesting);
  EXPECT_FALSE(g.shouldShowLevelUI);
  EXPECT_TRUE(g.enemies.empty());
  EXPECT_EQ(g.userInfo, UserInfo::fresh(now()));
  EXPECT_EQ(g.currentPlayer(), 1);
  EXPECT_EQ(g.currentEnemy(), 1);
  EXPECT_FALSE(g.isPlayerLocked(1));
  EXPECT_TRUE(g.isPlayerLocked(2));
  EXPECT_FALSE(g.isEnemyLocked(1));
  EXPECT_FALSE(g.isPlayerDead());
  // A fresh record healed a minute ago.
  EXPECT_EQ(*g.playerDeadTime(1), now().plusMinutes(-1));
  EXPECT_EQ(g.enemyLostCount(), 0);
  // Reading writes nothing.
  EXPECT_FALSE(store->hasUnflushedChanges());
  EXPECT_FALSE(store->hasKey(".testArKit"));
}

TEST_F(GameStateManagerTest, CreationReadsTheStore) {
  UserInfo saved = UserInfo::fresh(now());
  saved.playerID = 0;  // read as 1
  saved.enemyID = 3;
  saved.lostEnemies = {1};
  store->setInt("_loser", 7);
  store->setInt("sound", 2);
  store->setInt("music", 7);
  store->setInt("leveltoload", 4);
  store->setInt("userlevel", 9);
  store->setString(".testArKit", encodeProfile(saved));
  GameStateManager& g = gsm();
  EXPECT_EQ(g.coins, 7);
  EXPECT_FALSE(g.isSoundOn());
  EXPECT_FALSE(g.isMusicOn());  // 7 counts as off
  EXPECT_EQ(g.levelToLoad, 4);
  EXPECT_EQ(g.level, 9);
  EXPECT_EQ(g.userInfo, saved);
  EXPECT_EQ(g.currentPlayer(), 1);
  EXPECT_EQ(g.currentEnemy(), 3);
  EXPECT_EQ(g.enemyLostCount(), 1);
}

TEST_F(GameStateManagerTest, AnUnreadableProfileStartsOverAndIsKeptForRecovery) {
  store->setString(".testArKit", "AAEAAAD/////AQ==");
  GameStateManager& g = gsm();
  EXPECT_TRUE(logs.has(LogLevel::Warning, "Unable to deserialize data for key, deleting: .testArKit"));
  EXPECT_EQ(g.userInfo, UserInfo::fresh(now()));
  EXPECT_FALSE(store->hasKey(".testArKit"));
  EXPECT_EQ(store->getString(".testArKit.unreadable"), "AAEAAAD/////AQ==");
  // The new profile's first save does not touch the copy.
  g.updateEnemy(1);
  EXPECT_TRUE(store->hasKey(".testArKit"));
  EXPECT_EQ(store->getString(".testArKit.unreadable"), "AAEAAAD/////AQ==");
}

TEST_F(GameStateManagerTest, AGoodSaveWithoutKey232IsANewProfileAndNotAnUnreadableOne) {
  UserInfo other = UserInfo::fresh(now());
  other.playerID = 3;
  const std::string withoutProfile = Wux::testing::saveUnderKey(other, 231);
  const std::string cutOff = encodeProfile(other).substr(0, 60);
  const struct {
    const char* what;
    std::string stored;
    bool unreadable;
  } cases[] = {
      {"a well-formed map without key 232", withoutProfile, false},
      {"a damaged value", cutOff, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Singleton<GameStateManager>::reset();  // a new start
    store->deleteKey(".testArKit.unreadable");
    store->setString(".testArKit", c.stored);
    logs.clear();

    GameStateManager& g = gsm();
    EXPECT_EQ(g.userInfo, UserInfo::fresh(now()));
    EXPECT_EQ(logs.has(LogLevel::Warning, "Unable to deserialize data for key, deleting: .testArKit"), c.unreadable);
    EXPECT_EQ(logs.count(LogLevel::Warning), c.unreadable ? 1u : 0u);
    EXPECT_EQ(store->hasKey(".testArKit.unreadable"), c.unreadable);
    if (c.unreadable) {
      EXPECT_FALSE(store->hasKey(".testArKit"));
    } else {
      EXPECT_EQ(store->getString(".testArKit"), c.stored);  // left alone until the next save
    }
    g.updateEnemy(1);
    EXPECT_EQ(storedProfile(), g.userInfo);
  }
}

TEST_F(GameStateManagerTest, CoinChangesAreStoredAndFlushed) {
  const struct {
    int start, change;
    bool deduct;  // deductCoin instead of updateCoin
    bool ok;
    int after;
  } cases[] = {
      {150, 0, true, false, 150},     {150, -5, true, false, 150},       {150, 151, true, false, 150},
      {150, 150, true, true, 0},      {150, 1, true, true, 149},         {150, 25, false, true, 175},
      {150, -200, false, true, -50},  {INT_MAX - 1, 5, false, true, INT_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + (c.deduct ? " deduct " : " update ") + std::to_string(c.change));
    GameStateManager& g = gsm();
    g.coins = c.start;
    const size_t flushes = store->flushCount();
    bool ok = true;
    if (c.deduct) {
      ok = g.deductCoin(c.change);
    } else {
      g.updateCoin(c.change);
    }
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(g.coins, c.after);
    if (c.ok) {
      EXPECT_EQ(store->getInt("_loser"), c.after);
      EXPECT_EQ(store->flushCount(), flushes + 1);
      EXPECT_FALSE(store->hasUnflushedChanges());
    } else {
      EXPECT_EQ(store->flushCount(), flushes);
    }
  }
}

TEST_F(GameStateManagerTest, TogglesSwitchOneAndTwoAndStoreWithoutFlush) {
  const struct {
    int stored, after;
  } cases[] = {{1, 2}, {2, 1}, {7, 1}, {0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    store->setInt("music", c.stored);
    store->setInt("sound", c.stored);
    store->flush();
    Singleton<GameStateManager>::reset();
    gsm().toggleMusic();
    gsm().toggleSound();
    EXPECT_EQ(gsm().music, c.after);
    EXPECT_EQ(gsm().sound, c.after);
    EXPECT_EQ(store->getInt("music"), c.after);
    EXPECT_EQ(store->getInt("sound"), c.after);
    EXPECT_EQ(gsm().isMusicOn(), c.after == 1);
    EXPECT_TRUE(store->hasUnflushedChanges());
  }
}

TEST_F(GameStateManagerTest, ShowLevelLoadsTheLevelSceneByNumber) {
  for (int n = 1; n <= 15; ++n) engine.registerScene("Level" + std::to_string(n), [](Engine&) {});
  engine.registerScene("MainScreen", [](Engine&) {});
  const struct {
    int levelToLoad;
    const char* scene;
  } cases[] = {{0, "Level15"}, {-3, "Level15"}, {1, "Level1"},   {7, "Level7"},
               {15, "Level15"}, {16, "Level1"}, {30, "Level15"}, {31, "Level1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levelToLoad);
    gsm().levelToLoad = c.levelToLoad;
    gsm().showLevel();
    frames(1);
    EXPECT_EQ(engine.activeScene(), c.scene);
  }
  gsm().showMainMenu();
  frames(1);
  EXPECT_EQ(engine.activeScene(), "MainScreen");
}

TEST_F(GameStateManagerTest, LoadLevelStaysWithinTheAllowedLevel) {
  for (int n = 1; n <= 15; ++n) engine.registerScene("Level" + std::to_string(n), [](Engine&) {});
  store->setInt("userlevel", 3);
  GameStateManager& g = gsm();
  g.loadLevel(4);  // above the allowed level: nothing
  frames(1);
  EXPECT_EQ(g.levelToLoad, 0);
  EXPECT_FALSE(store->hasKey("leveltoload"));
  EXPECT_EQ(engine.activeScene(), "");
  g.loadLevel(2);
  frames(1);
  EXPECT_EQ(store->getInt("leveltoload"), 2);
  EXPECT_EQ(engine.activeScene(), "Level2");
  g.loadNextLevel();
  frames(1);
  EXPECT_EQ(g.levelToLoad, 3);
  EXPECT_EQ(store->getInt("leveltoload"), 3);
  EXPECT_EQ(engine.activeScene(), "Level3");
  EXPECT_EQ(store->flushCount(), 0u);
}

TEST_F(GameStateManagerTest, WinningALevelAllowsTheNextOneAndAReplayChangesNothing) {
  for (int n = 1; n <= 15; ++n) engine.registerScene("Level" + std::to_string(n), [](Engine&) {});
  GameStateManager& g = gsm();
  g.loadLevel(2);  // only level 1 is allowed on a first start
  frames(1);
  EXPECT_EQ(engine.activeScene(), "");
  g.levelCompleted(1);
  EXPECT_EQ(g.level, 2);
  EXPECT_EQ(store->getInt("userlevel"), 2);
  g.loadLevel(2);
  frames(1);
  EXPECT_EQ(engine.activeScene(), "Level2");
  g.levelCompleted(5);  // a level started out of turn still counts
  g.levelCompleted(3);  // a replay of an earlier one does not lower it
  g.levelCompleted(0);
  EXPECT_EQ(g.level, 6);
  EXPECT_EQ(store->getInt("userlevel"), 6);
  EXPECT_EQ(store->flushCount(), 0u);  // level numbers are written without a flush
}

TEST_F(GameStateManagerTest, WithoutAnEngineShowLevelOnlyLogs) {
  GameStateManager::setEngine(nullptr);
  gsm().showLevel();
  EXPECT_TRUE(logs.has(LogLevel::Error, "GameStateManager has no engine to load Level15"));
}

TEST_F(GameStateManagerTest, AnInjuredFighterHealsThreeHoursLater) {
  at("10:00:00");
  gsm().markDead();
  EXPECT_TRUE(storedProfile().playerInfo.find(1)->isDead);

  at("12:59:01");
  EXPECT_TRUE(gsm().isPlayerDead());
  EXPECT_EQ(gsm().remainingTimeForCurrPlayer(), "0h 0m 59s");
  EXPECT_TRUE(gsm().checkNShowIsPlayerDead(1, nullptr));
  ASSERT_EQ(alert.records().size(), 1u);
  EXPECT_EQ(alert.records()[0].title, kDeadTitle);
  EXPECT_EQ(alert.records()[0].message, deadMessage("0h 0m 59s"));
  EXPECT_EQ(alert.records()[0].okText, "OK");
  EXPECT_EQ(alert.records()[0].cancelText, kReviveButton);
  EXPECT_THAT(appEvents(), ElementsAre("P_Dead"));
  ASSERT_TRUE(pressAlertButton("OK"));  // closes, nothing else
  EXPECT_TRUE(gsm().isPlayerDead(1));

  at("13:00:00");  // due, but not past it yet
  EXPECT_TRUE(gsm().checkNShowIsPlayerDead(1, nullptr));
  EXPECT_EQ(alert.records().back().message, deadMessage("0h 0m 0s"));
  ASSERT_TRUE(pressAlertButton("OK"));

  at("13:00:01");
  EXPECT_FALSE(gsm().checkNShowIsPlayerDead(1, nullptr));
  EXPECT_EQ(alert.records().size(), 2u);
  EXPECT_FALSE(gsm().isPlayerDead(1));
  EXPECT_FALSE(storedProfile().playerInfo.find(1)->isDead);
  EXPECT_EQ(storedProfile().playerInfo.find(1)->deadTime, now().plusMinutes(-181));
  EXPECT_THAT(appEvents(), ElementsAre("P_Dead", "P_Dead"));
}

TEST_F(GameStateManagerTest, TheCurrentFighterIsRevivedWhenCheckedAfterItsTime) {
  gsm().markDead();
  at("13:00:01");
  EXPECT_FALSE(gsm().isPlayerDead());
  EXPECT_FALSE(storedProfile().playerInfo.find(1)->isDead);
  EXPECT_TRUE(alert.records().empty());
}

TEST_F(GameStateManagerTest, RemainingTimeText) {
  using Wux::TimeSpan;
  using namespace std::chrono;
  const struct {
    TimeSpan span;
    const char* text;
  } cases[] = {
      {hours(2) + minutes(5) + seconds(9), "2h 5m 9s"},
      {seconds(59) + milliseconds(999), "0h 0m 59s"},
      {TimeSpan{0}, "0h 0m 0s"},
      {-(minutes(1) + seconds(5)), "0h -1m -5s"},
      {hours(26) + seconds(1), "26h 0m 1s"},
  };
  for (const auto& c : cases) EXPECT_EQ(GameStateManager::remainingTimeText(c.span), c.text);
  EXPECT_EQ(gsm().remainingTimeForPlayer(9).count(), 0);  // no record
  EXPECT_FALSE(gsm().playerDeadTime(9));
}

TEST_F(GameStateManagerTest, TheReviveButtonPaysOrOpensTheCoinsScreen) {
  const struct {
    int coins;
    bool revived;
  } cases[] = {{100, true}, {99, false}, {250, true}};
  GameObject& screen = coinsScreen();
  struct CoinsScreen : Component {};
  const CoinsScreen* screenComponent = &screen.addComponent<CoinsScreen>();  // passed as the screen does
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coins);
    screen.setActive(false);
    gsm().coins = c.coins;
    at("10:00:00");
    gsm().markDead();
    at("11:00:00");
    std::vector<int> revivedIds;
    ASSERT_TRUE(gsm().checkNShowIsPlayerDead(1, screenComponent, [&](GameStateManager& sender, int id) {
      EXPECT_EQ(&sender, &gsm());
      revivedIds.push_back(id);
    }));
    const size_t flushes = store->flushCount();
    ASSERT_TRUE(pressAlertButton(kReviveButton));
    EXPECT_FALSE(alert.showing());
    EXPECT_EQ(gsm().isPlayerDead(1), !c.revived);
    EXPECT_EQ(screen.activeSelf(), !c.revived);
    if (c.revived) {
      EXPECT_EQ(gsm().coins, c.coins - 100);
      EXPECT_THAT(revivedIds, ElementsAre(1));
      EXPECT_EQ(appEvents().back(), "P_Revive");
      // Paid and revived in one flush: a new process sees both.
      EXPECT_EQ(store->flushCount(), flushes + 1);
      restart();
      EXPECT_EQ(gsm().coins, c.coins - 100);
      EXPECT_FALSE(gsm().isPlayerDead(1));
    } else {
      EXPECT_EQ(gsm().coins, c.coins);
      EXPECT_THAT(revivedIds, IsEmpty());
      EXPECT_EQ(appEvents().back(), "P_Dead");
      EXPECT_EQ(store->flushCount(), flushes);
    }
  }
}

TEST_F(GameStateManagerTest, MarkDeadTwiceKeepsOneRecordWithTheLaterTime) {
  gsm().updatePlayerInfo(3, 2);
  gsm().userInfo.playerInfo.add(3, PlayerInfo::fresh());
  gsm().markDead();
  at("10:30:00");
  gsm().markDead();
  const UserInfo saved = storedProfile();
  std::vector<int> keys;
  for (const auto& [id, info] : saved.playerInfo) keys.push_back(id);
  EXPECT_THAT(keys, ElementsAre(1, 3));  // replaced where it stood
  const PlayerInfo& info = *saved.playerInfo.find(3);
  EXPECT_EQ(info.playerId, 3);
  EXPECT_TRUE(info.isDead);
  EXPECT_FALSE(info.isLocked);
  EXPECT_EQ(info.deadTime, now());
  EXPECT_FALSE(saved.playerInfo.find(1)->isDead);
}

TEST_F(GameStateManagerTest, Purchases) {
  GameObject& screen = coinsScreen();
  enum class Kind { Player, Enemy };
  const struct {
    const char* what;
    Kind kind;
    int charId, price, coins;
    bool result;
    int coinsAfter;
    bool screenShown;
  } cases[] = {
      {"a locked fighter", Kind::Player, 2, 100, 150, true, 50, false},
      {"a fighter with all coins", Kind::Player, 3, 150, 150, true, 0, false},
      {"too few coins", Kind::Player, 4, 151, 150, false, 150, true},
      {"a price of 0", Kind::Player, 5, 0, 150, false, 150, true},
      {"an owned fighter", Kind::Player, 1, 100, 150, true, 150, false},
      {"a locked opponent", Kind::Enemy, 2, 100, 150, true, 50, false},
      {"an opponent, too few coins", Kind::Enemy, 3, 200, 150, false, 150, true},
      {"an unlocked opponent", Kind::Enemy, 1, 100, 150, true, 50, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    store->deleteAll();
    store->flush();
    GameStateManager& g = gsm();
    g.markDead();  // fighter 1 is injured, and the profile saved
    store->flush();
    g.coins = c.coins;
    screen.setActive(false);
    const UserInfo before = g.userInfo;
    const bool result = c.kind == Kind::Player ? g.buyPlayer(c.charId, c.price, &screen)
                                               : g.buyEnemy(c.charId, c.price, &screen);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(g.coins, c.coinsAfter);
    EXPECT_EQ(screen.activeSelf(), c.screenShown);
    const Wux::PlayerInfoMap map = c.kind == Kind::Player ? g.userInfo.playerInfo : g.userInfo.enemyInfo;
    const Wux::PlayerInfoMap mapBefore = c.kind == Kind::Player ? before.playerInfo : before.enemyInfo;
    if (c.result && !mapBefore.contains(c.charId)) {
      ASSERT_TRUE(map.contains(c.charId));
      EXPECT_EQ(map.find(c.charId)->playerId, c.charId);
      EXPECT_FALSE(map.find(c.charId)->isDead);
    } else {
      EXPECT_EQ(g.userInfo, before);  // an owned fighter keeps its injury
    }
    // What was bought, and what it cost, survive a crash right after.
    restart();
    EXPECT_EQ(gsm().coins, c.coinsAfter);
    EXPECT_EQ(c.kind == Kind::Player ? gsm().userInfo.playerInfo : gsm().userInfo.enemyInfo, map);
  }
}

TEST_F(GameStateManagerTest, AWonBattleKeepsTheFlushedRewardWithoutTheExtraCoin) {
  GameStateManager& g = gsm();
  g.battleWonReward = 35;
  g.levelToLoad = 4;
  g.isDoubleKick = g.isDoublePunch = true;
  // The battle's end as the controller runs it.
  g.updateCoin(g.battleWonReward);
  g.enemyLost(g.currentEnemy());
  g.onBattleEnd(BattleResult::PlayerWin);
  EXPECT_EQ(g.coins, 186);
  EXPECT_FALSE(g.isDoubleKick);
  EXPECT_FALSE(g.isDoublePunch);
  EXPECT_THAT(appEvents(), ElementsAre("Player_Won_Level_4", "P_WON"));
  EXPECT_EQ(store->getInt("_loser"), 185);
  restart();
  EXPECT_EQ(gsm().coins, 185);
}

TEST_F(GameStateManagerTest, BattleEndLogsTheResult) {
  const struct {
    BattleResult result;
    int coinsAfter;
    std::vector<std::string> events;
  } cases[] = {
      {BattleResult::PlayerLose, 150, {"Player_Lost_Level_2"}},
      {BattleResult::Tied, 150, {}},
  };
  for (const auto& c : cases) {
    recorder.clear();
    gsm().coins = 150;
    gsm().levelToLoad = 2;
    gsm().isDoublePunch = true;
    gsm().onBattleEnd(c.result);
    EXPECT_FALSE(gsm().isDoublePunch);
    EXPECT_EQ(gsm().coins, c.coinsAfter);
    EXPECT_EQ(appEvents(), c.events);
  }
}

TEST_F(GameStateManagerTest, SelectionChangesAreSaved) {
  gsm().updatePlayer(3);
  EXPECT_EQ(storedProfile().playerID, 3);
  gsm().updateEnemy(4);
  EXPECT_EQ(storedProfile().enemyID, 4);
  gsm().updatePlayerInfo(2, 5);
  EXPECT_EQ(storedProfile().playerID, 2);
  EXPECT_EQ(storedProfile().enemyID, 5);
  EXPECT_EQ(gsm().currentPlayer(), 2);
  gsm().enemyLost(5);
  gsm().enemyLost(5);
  EXPECT_EQ(storedProfile().lostEnemies, (std::vector<int>{5}));
  EXPECT_EQ(store->flushCount(), 0u);
}

}  // namespace
}  // namespace qv::test
