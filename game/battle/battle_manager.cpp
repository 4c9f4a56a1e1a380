/*
 * Keeps the score of a battle fought over several rounds and sets each enemy's strength. The death
 * and tie handlers record a round's result, isBattleEnd checks the win counts, and the round
 * number moves only through incrementRound or a reset. Scene reloads go through the engine, and
 * without one they only log a warning.
 */
#include "game/battle/battle_manager.h"

#include "game/combat/enemy/enemy_ai.h"
#include "game/combat/units/health_system.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/singleton.h"

namespace Wux {
namespace {

constexpr const char* kBattleScene = "Game";

void loadBattleScene() {
  if (qv::Engine* engine = GameStateManager::engine())
    engine->loadScene(kBattleScene);
  else
    qv::logWarning("BattleManager: no engine to load \"Game\" with");
}

}  // namespace

BattleManager& BattleManager::shared() { return qv::Singleton<BattleManager>::instance(); }

// Leaves battleResult alone, so the last outcome stays readable after a reset.
void BattleManager::resetBattleInfo() {
  playerWon_ = 0;
  enemyWon_ = 0;
  round = 1;
}

void BattleManager::onPlayerDead() {
  battleResult = BattleResult::PlayerLose;
  ++enemyWon_;
}

void BattleManager::onEnemyDead() {
  battleResult = BattleResult::PlayerWin;
  ++playerWon_;
}

void BattleManager::onBattleTied() { battleResult = BattleResult::Tied; }

// Tests equality, so each death must be counted once: a count past roundToWin no longer ends the
// battle.
bool BattleManager::isBattleEnd() const { return playerWon_ == roundToWin || enemyWon_ == roundToWin; }

void BattleManager::incrementRound() { ++round; }

void BattleManager::onBattleEnd() { resetBattleInfo(); }

void BattleManager::ReMatch() {
  onBattleEnd();
  loadBattleScene();
}

// Unlike ReMatch, keeps the wins and round number across the reload.
void BattleManager::restartBattle() { loadBattleScene(); }

// Testing overrides progress. Otherwise each win shortens the interval by 0.1 and adds 10 hp:
// beaten 2 gives 0.7 and 80. Outside 0 to 4 there is no row, and setupEnemy leaves the enemy's own
// values.
std::optional<BattleManager::Difficulty> BattleManager::difficultyFor(bool testing, int beaten) {
  if (testing) return Difficulty{0.9f, 10};
  switch (beaten) {
    case 0: return Difficulty{0.9f, 60};
    case 1: return Difficulty{0.8f, 70};
    case 2: return Difficulty{0.7f, 80};
    case 3: return Difficulty{0.6f, 90};
    case 4: return Difficulty{0.5f, 100};
    default: return std::nullopt;
  }
}

void BattleManager::setupEnemy(EnemyAI& enemy) {
  const GameStateManager& state = GameStateManager::instance();
  auto row = difficultyFor(state.isTesting, state.enemyLostCount());
  if (!row) return;
  enemy.attackInterval = row->attackInterval;
  auto* health = enemy.gameObject().getComponent<HealthSystem>();
  if (!health) {
    qv::logError("No HealthSystem component found on " + enemy.gameObject().name());
    return;
  }
  // Both are set so that the enemy starts at full health.
  health->MaxHp = row->hp;
  health->CurrentHp = row->hp;
}

}  // namespace Wux
