// The class-wide registry of the scene's enemies: it hands out tactics so that only a few
// engage the player at once, and switches every enemy off when the player dies.
#pragma once

#include <vector>

#include "game/combat/enemy/enemy_types.h"
#include "platform/engine.h"
#include "platform/singleton.h"

/// What the registry sets on an enemy: EnemyAI implements it.
class EnemyRegistryLink {
 public:
  virtual ~EnemyRegistryLink() = default;
  virtual void SetEnemyTactic(ENEMYTACTIC tactic) = 0;
  /// enableAI = value.
  virtual void linkSetEnableAI(bool value) = 0;
};

/// The scene's wave system, when it has one: how many enemies may engage at once.
class EnemyWaveLink {
 public:
  virtual ~EnemyWaveLink() = default;
  virtual int linkMaxAttackers() const = 0;
};

/// Only class-wide members, as the game's code expects; every list holds handles, so a
/// destroyed enemy is simply gone from it. Reset with the other process-wide state.
class EnemyManager {
 public:
  EnemyManager() = delete;

  /// Every enemy that has started and not yet died, in start order.
  static inline qv::ProcessValue<std::vector<qv::Handle<qv::GameObject>>> enemyList;
  /// Created empty; nothing reads or fills it.
  static inline qv::ProcessValue<std::vector<qv::Handle<qv::GameObject>>> enemiesAttackingPlayer;
  /// The members of enemyList that still exist and are active, as last rebuilt.
  static inline qv::ProcessValue<std::vector<qv::Handle<qv::GameObject>>> activeEnemies;

  /// Rebuilds activeEnemies from enemyList and returns it.
  static const std::vector<qv::Handle<qv::GameObject>>& getActiveEnemies();
  static void RemoveEnemyFromList(qv::GameObject& enemy);
  static void SetEnemyTactics();
  /// The scene's wave system's MaxAttackers when there is one, else 3.
  static int MaxEnemyAttacking();
  static void setAgressive(qv::GameObject& enemy);
  static void ForceEnemyTactic(ENEMYTACTIC tactic);
  static void DisableAllEnemyAIs();
  static void PlayerHasDied();
};
