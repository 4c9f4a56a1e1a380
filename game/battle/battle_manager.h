// The score of the battle being fought: rounds won by each side, the round number and the last
// result. Every round is a fresh load of the battle scene, so this lives in a plain process-wide
// object rather than in the scene. Never saved. Also holds the opponent's difficulty table.
#pragma once

#include <optional>

#include "game/state/game_state_manager.h"

class EnemyAI;

namespace Wux {

/// A plain object created on first use (shared()) and kept for the process. Main thread only.
class BattleManager {
 public:
  /// Rounds a side must win to win the battle.
  static constexpr int roundToWin = 2;

  /// The single instance, created at first use with round 1 and score 0:0.
  static BattleManager& shared();

  /// Rounds won in the current battle by the player and by the opponent.
  int playerWon() const { return playerWon_; }
  int enemyWon() const { return enemyWon_; }

  /// The round being fought, counting from 1.
  int round = 1;
  /// The result of the round that ended last; after the final round, of the battle.
  BattleResult battleResult = BattleResult::Tied;

  /// Score 0:0, round 1; the result is kept.
  void resetBattleInfo();
  /// The player's fighter was knocked out: PlayerLose, the opponent's score + 1.
  void onPlayerDead();
  /// The opponent was knocked out: PlayerWin, the player's score + 1.
  void onEnemyDead();
  /// The round ran out of time: Tied, no score change.
  void onBattleTied();
  /// A side has won roundToWin rounds.
  bool isBattleEnd() const;
  void incrementRound();
  /// Score 0:0, round 1; battleResult keeps the battle's outcome.
  void onBattleEnd();
  /// A new battle against the same opponent: onBattleEnd(), then loads "Game".
  void ReMatch();
  /// Loads "Game" for the next round, score untouched.
  void restartBattle();
  /// Sets the opponent's attack interval and hit points from the number of opponents beaten
  /// so far; from five beaten on the opponent keeps its template's values.
  void setupEnemy(EnemyAI& enemy);

  /// The difficulty of one row of the table.
  struct Difficulty {
    float attackInterval;
    int hp;
  };
  /// The row for testing mode or for `beaten` opponents beaten; none from five on.
  static std::optional<Difficulty> difficultyFor(bool testing, int beaten);

 private:
  int playerWon_ = 0;
  int enemyWon_ = 0;
};

}  // namespace Wux
