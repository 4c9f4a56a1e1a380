// The score keeper across rounds and the opponent's difficulty table.
#include "game/battle/battle_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/combat/enemy/enemy_ai.h"
#include "game/combat/units/health_system.h"
#include "game/state/game_state_fixture.h"

namespace qv::test {
namespace {

using Wux::BattleManager;
using Wux::BattleResult;

class BattleRounds : public EngineTest {
 protected:
  BattleManager& bm = BattleManager::shared();
  /// Ends one round per letter: p (player wins), e (opponent wins), t (time-up), then asks
  /// whether the battle is over, as the controller does.
  std::vector<bool> play(const std::string& rounds) {
    std::vector<bool> ends;
    for (char c : rounds) {
      if (c == 'p') bm.onEnemyDead();
      if (c == 'e') bm.onPlayerDead();
      if (c == 't') bm.onBattleTied();
      ends.push_back(bm.isBattleEnd());
      if (!ends.back()) bm.incrementRound();
    }
    return ends;
  }
};

TEST_F(BattleRounds, StartsAtRoundOneTiedAndZeroZero) {
  EXPECT_EQ(bm.round, 1);
  EXPECT_EQ(bm.playerWon(), 0);
  EXPECT_EQ(bm.enemyWon(), 0);
  EXPECT_EQ(bm.battleResult, BattleResult::Tied);
}

TEST_F(BattleRounds, TheSideThatFirstWinsTwoRoundsEndsTheBattle) {
  struct Case {
    const char* rounds;
    std::vector<bool> ends;
    BattleResult result;
  };
  const Case cases[] = {
      {"pp", {false, true}, BattleResult::PlayerWin},
      {"pep", {false, false, true}, BattleResult::PlayerWin},
      {"ee", {false, true}, BattleResult::PlayerLose},
      {"tptte", {false, false, false, false, false}, BattleResult::PlayerLose},
      {"ttpte", {false, false, false, false, false}, BattleResult::PlayerLose},
  };
  for (const Case& c : cases) {
    bm.resetBattleInfo();
    EXPECT_EQ(play(c.rounds), c.ends) << c.rounds;
    EXPECT_EQ(bm.battleResult, c.result) << c.rounds;
  }
}

TEST_F(BattleRounds, TimeUpTiesWithoutScoringButUsesARound) {
  play("pt");
  EXPECT_EQ(bm.playerWon(), 1);
  EXPECT_EQ(bm.enemyWon(), 0);
  EXPECT_EQ(bm.battleResult, BattleResult::Tied);
  EXPECT_EQ(bm.round, 3);
}

TEST_F(BattleRounds, BattleEndClearsTheScoreAndKeepsTheOutcome) {
  play("epe");
  ASSERT_TRUE(bm.isBattleEnd());
  bm.onBattleEnd();
  EXPECT_EQ(bm.playerWon(), 0);
  EXPECT_EQ(bm.enemyWon(), 0);
  EXPECT_EQ(bm.round, 1);
  EXPECT_EQ(bm.battleResult, BattleResult::PlayerLose);
  EXPECT_FALSE(bm.isBattleEnd());
}

TEST_F(BattleRounds, TheScoreOutlivesSceneLoadsButNotTheProcess) {
  engine.registerScene("Game", [](Engine&) {});
  Wux::GameStateManager::setEngine(&engine);
  play("p");
  bm.restartBattle();
  frames(2);
  EXPECT_EQ(engine.activeScene(), "Game");
  EXPECT_EQ(BattleManager::shared().playerWon(), 1);
  EXPECT_EQ(BattleManager::shared().round, 2);

  BattleManager::shared().ReMatch();
  frames(2);
  EXPECT_EQ(BattleManager::shared().playerWon(), 0);
  EXPECT_EQ(BattleManager::shared().round, 1);

  play("pe");
  resetAllSingletons();
  EXPECT_EQ(BattleManager::shared().playerWon(), 0);
  EXPECT_EQ(BattleManager::shared().round, 1);
}

class BattleDifficulty : public GameStateTest {
 protected:
  struct Opponent {
    EnemyAI* ai;
    HealthSystem* health;
  };
  /// An opponent carrying its template's own values: 0.35 s and 150 hit points.
  Opponent opponent() {
    GameObject& o = engine.createObject("Enemy");
    auto& health = o.addComponent<HealthSystem>();
    health.MaxHp = 150;
    health.CurrentHp = 150;
    auto& ai = o.addComponent<EnemyAI>();
    ai.attackInterval = 0.35f;
    return {&ai, &health};
  }
  void beat(int count) {
    gsm().userInfo.lostEnemies.clear();
    for (int id = 1; id <= count; ++id) gsm().userInfo.lostEnemies.push_back(id);
  }
};

TEST_F(BattleDifficulty, GrowsWithTheOpponentsBeatenUntilFour) {
  struct Row {
    int beaten;
    float interval;
    int hp;
  };
  const Row rows[] = {{0, 0.9f, 60}, {1, 0.8f, 70}, {2, 0.7f, 80}, {3, 0.6f, 90}, {4, 0.5f, 100},
                      {5, 0.35f, 150}, {8, 0.35f, 150}};
  for (const Row& row : rows) {
    beat(row.beaten);
    Opponent o = opponent();
    BattleManager::shared().setupEnemy(*o.ai);
    EXPECT_FLOAT_EQ(o.ai->attackInterval, row.interval) << row.beaten;
    EXPECT_EQ(o.health->MaxHp, row.hp) << row.beaten;
    EXPECT_EQ(o.health->CurrentHp, row.hp) << row.beaten;
  }
}

TEST_F(BattleDifficulty, TestingModeGivesTenHitPointsWhateverWasBeaten) {
  gsm().isTesting = true;
  for (int beaten : {0, 4, 7}) {
    beat(beaten);
    Opponent o = opponent();
    BattleManager::shared().setupEnemy(*o.ai);
    EXPECT_FLOAT_EQ(o.ai->attackInterval, 0.9f) << beaten;
    EXPECT_EQ(o.health->MaxHp, 10) << beaten;
    EXPECT_EQ(o.health->CurrentHp, 10) << beaten;
  }
}

}  // namespace
}  // namespace qv::test
