// The class-wide enemy registry: tactics handed out so that only a few engage at once, the one
// hit made aggressive, and everyone switched off when the player dies.
#include <gmock/gmock.h>

#include <vector>

#include "game/combat/enemy/enemy_manager.h"
#include "support/engine_fixture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;

/// An enemy as the registry sees it.
class StandInEnemy : public Component, public EnemyRegistryLink {
 public:
  ENEMYTACTIC tactic = ENEMYTACTIC::STANDSTILL;
  bool ai = true;
  void SetEnemyTactic(ENEMYTACTIC t) override { tactic = t; }
  void linkSetEnableAI(bool value) override { ai = value; }
};

class StandInWaves : public Component, public EnemyWaveLink {
 public:
  int maxAttackers = 3;
  int linkMaxAttackers() const override { return maxAttackers; }
};

class EnemyManagerTest : public EngineTest {
 protected:
  /// n enemies listed in start order.
  std::vector<StandInEnemy*> enemies(int n) {
    std::vector<StandInEnemy*> out;
    for (int i = 0; i < n; ++i) {
      GameObject& g = engine.createObject("Enemy" + std::to_string(i));
      out.push_back(&g.addComponent<StandInEnemy>());
      EnemyManager::enemyList.get().emplace_back(g);
    }
    return out;
  }
  static std::vector<ENEMYTACTIC> tactics(const std::vector<StandInEnemy*>& units) {
    std::vector<ENEMYTACTIC> out;
    for (auto* u : units) out.push_back(u->tactic);
    return out;
  }
};

constexpr ENEMYTACTIC E = ENEMYTACTIC::ENGAGE;
constexpr ENEMYTACTIC M = ENEMYTACTIC::KEEPMEDIUMDISTANCE;
constexpr ENEMYTACTIC S = ENEMYTACTIC::STANDSTILL;

TEST_F(EnemyManagerTest, OnlyTheFirstActiveEnemiesUpToTheWaveLimitEngage) {
  auto units = enemies(5);
  EnemyManager::SetEnemyTactics();
  EXPECT_THAT(tactics(units), ElementsAre(E, E, E, M, M));  // three without a wave system

  auto& waves = engine.createObject("Waves").addComponent<StandInWaves>();
  waves.maxAttackers = 2;
  units[0]->gameObject().setActive(false);  // inactive enemies are passed over
  units[0]->tactic = S;
  EnemyManager::SetEnemyTactics();
  EXPECT_THAT(tactics(units), ElementsAre(S, E, E, M, M));
  EXPECT_EQ(EnemyManager::activeEnemies.get().size(), 4u);

  // A death hands the freed place on.
  EnemyManager::RemoveEnemyFromList(units[1]->gameObject());
  EXPECT_EQ(EnemyManager::enemyList.get().size(), 4u);
  EXPECT_THAT(tactics(units), ElementsAre(S, E, E, E, M));
}

TEST_F(EnemyManagerTest, TheEnemyHitEngagesAndOnlyTheFirstOtherActiveOneBacksOff) {
  auto units = enemies(3);
  EnemyManager::ForceEnemyTactic(S);
  EnemyManager::setAgressive(units[2]->gameObject());
  EXPECT_THAT(tactics(units), ElementsAre(M, S, E));
  // The first listed one hit: the next one backs off.
  EnemyManager::setAgressive(units[0]->gameObject());
  EXPECT_THAT(tactics(units), ElementsAre(E, M, E));

  // The list as last rebuilt: a destroyed one is passed over, and alone the enemy only
  // engages again.
  engine.destroy(units[0]->gameObject());
  units[1]->tactic = M;
  units[2]->tactic = S;
  EnemyManager::setAgressive(units[1]->gameObject());
  EXPECT_EQ(units[1]->tactic, E);
  EXPECT_EQ(units[2]->tactic, M);
  engine.destroy(units[2]->gameObject());
  EnemyManager::setAgressive(units[1]->gameObject());
  EXPECT_EQ(units[1]->tactic, E);
}

TEST_F(EnemyManagerTest, ThePlayersDeathSwitchesEveryActiveEnemyOffAndEmptiesTheList) {
  auto units = enemies(3);
  units[1]->gameObject().setActive(false);
  EnemyManager::PlayerHasDied();
  EXPECT_FALSE(units[0]->ai);
  EXPECT_TRUE(units[1]->ai);  // inactive: not reached
  EXPECT_FALSE(units[2]->ai);
  EXPECT_TRUE(EnemyManager::enemyList.get().empty());
  // A later death finds nothing to remove and nothing to hand out.
  units[0]->tactic = S;
  EnemyManager::RemoveEnemyFromList(units[0]->gameObject());
  EXPECT_EQ(units[0]->tactic, S);
}

}  // namespace
}  // namespace qv::test
