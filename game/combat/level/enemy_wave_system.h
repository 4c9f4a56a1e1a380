// A level's enemies in waves: every enemy hidden at start, the current wave switched on, the
// next area opened when its last enemy dies, and the end of the level once every wave is
// empty. It also tells the enemy registry how many enemies may engage at once.
#pragma once

#include <string>
#include <vector>

#include "game/combat/enemy/enemy_manager.h"
#include "game/combat/level/enemy_wave.h"
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/routine.h"

class PlayerCombat;

class EnemyWaveSystem : public qv::Component, public EnemyWaveLink {
 public:
  /// Enemies allowed to engage at once (EnemyManager::MaxEnemyAttacking).
  int MaxAttackers = 3;
  /// The waves in order.
  std::vector<EnemyWave> EnemyWaves;
  /// Index of the current wave; the number of waves once all are cleared.
  int currentWave = 0;
  /// Slow motion of effectDuration seconds when the level is complete.
  bool activateSlowMotionOnLastHit = false;
  float effectDuration = 1.5f;
  /// After the level: load levelName (when not empty) instead of showing "LevelComplete".
  bool loadNewLevel = false;
  std::string levelName;
  /// The level this scene plays, for the trace; 0 outside the level mode.
  int levelNumber = 0;

  /// Raised once when the last wave is cleared, before the end-of-level routine runs.
  qv::Event<int> onLevelComplete;

  EnemyWaveSystem();

  /// Drops the missing entries of every wave and deactivates every listed enemy.
  void DisableAllEnemies();
  /// Activates the current wave; the tactics are handed out 0.1 s later, once the new enemies
  /// have started and joined the registry.
  void StartNewWave();
  /// Opens the cleared area as the trigger of the next wave and gives the camera the current
  /// wave's area as its limit.
  void UpdateAreaColliders();
  /// A unit died: only the current wave is looked at.
  void onUnitDestroy(qv::GameObject* unit);
  bool allWavesCompleted() const;
  /// EnemyManager::SetEnemyTactics (run by name "SetEnemyTactics").
  void SetEnemyTactics();
  /// Starts the end-of-level routine.
  void LevelComplete();

  int linkMaxAttackers() const override { return MaxAttackers; }
  std::string typeName() const override { return "EnemyWaveSystem"; }

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void onDestroy() override;

 private:
  /// The player's death, for the trace.
  void onPlayerDied();
  bool validWave(int index) const { return index >= 0 && index < static_cast<int>(EnemyWaves.size()); }
  qv::Routine LevelCompleteRoutine();
  qv::Event<qv::GameObject*>::Id listener_ = 0;
  qv::Handle<PlayerCombat> player_;
  bool complete_ = false;
};
