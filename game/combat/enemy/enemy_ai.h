// The decision layer of a computer-controlled fighter: once a frame it measures where its target
// is, sorts that into a range band and, by its tactic, walks, attacks or idles. It owns the
// unit's hooks, handles the unit's death and announces it.
#pragma once

#include <string>
#include <vector>

#include "game/combat/enemy/enemy_actions.h"
#include "game/combat/enemy/enemy_manager.h"
#include "game/combat/units/damage_object.h"
#include "game/combat/units/unit_links.h"
#include "platform/event.h"

class EnemyAI : public EnemyActions,
                public IDamagable<DamageObject>,
                public EnemyAILink,
                public EnemyRegistryLink {
 public:
  /// Listeners take the unit's object.
  using enemyDied = qv::Event<qv::GameObject*>;

  /// The decision step runs only while true; the battle switches it on when the fight starts.
  bool enableAI = false;
  /// Raised once, at death, with the unit's object.
  enemyDied onEnemyDied;
  /// States in which the decision step may run.
  std::vector<UNITSTATE> ActiveAIStates{UNITSTATE::IDLE, UNITSTATE::WALK};

  EnemyAI();

  /// Measures the target (distanceToTarget, distance) and returns its band.
  RANGE GetDistanceToTarget();
  /// One decision step.
  void AI();
  void SetEnemyTactic(ENEMYTACTIC tactic) override { enemyTactic = tactic; }
  /// The depth offset from the start order, once every enemy has started.
  void SetZSpread();
  void pauseEnemy() { enableAI = false; }
  void resumeEnemy() { enableAI = true; }
  /// The unit's "Death" message; acts once.
  void Death();

  void Hit(const DamageObject& d) override { EnemyActions::Hit(d); }
  void Ready() override { EnemyActions::Ready(); }
  void CheckForHit() override { EnemyActions::CheckForHit(); }
  void linkSetEnableAI(bool value) override { enableAI = value; }

  std::string typeName() const override { return "EnemyAI"; }

 protected:
  void start() override;
  void update() override;
  void fixedUpdate() override { OnFixedUpdate(); }
  void lateUpdate() override { OnLateUpdate(); }

 private:
  /// What a tactic does away from attack range (and in it, when a pit is ahead).
  void keepDistance(float closeMargin);
};
