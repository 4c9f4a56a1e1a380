#include "content/templates/enemy_fighter.h"

#include "game/combat/enemy/enemy_ai.h"
#include "game/combat/units/unit_animator.h"
#include "platform/physics.h"

namespace qv::content {
namespace {

/// A blow whose box reaches from the fighter's front to just past the attack range.
DamageObject blow(const char* trigger, int damage, float duration, const char* sfx, bool knockDown = false) {
  DamageObject d(damage);
  d.animTrigger = trigger;
  d.duration = duration;
  d.hitSFX = sfx;
  d.knockDown = knockDown;
  d.CollSize = 0.9f;
  d.collDistance = 0.8f;
  d.collHeight = 1.2f;
  return d;
}

}  // namespace

EnemyAttacks builtInEnemyAttacks() {
  EnemyAttacks a;
  a.single = {blow("Punch1", 2, 0.5f, "PunchHit"), blow("Kick1", 3, 0.65f, "KickHit"),
              blow("Punch2", 2, 0.55f, "PunchHit")};
  a.punchCombo = {blow("Punch1", 2, 0.5f, "PunchHit"), blow("Punch2", 2, 0.55f, "PunchHit"),
                  blow("Punch3", 3, 0.7f, "PunchHit")};
  a.kickCombo = {blow("Kick1", 3, 0.65f, "KickHit"), blow("Kick2", 4, 0.8f, "KickHit", true)};
  return a;
}

EnemyAI& addEnemyAI(GameObject& root, UnitAnimator& bridge) {
  auto& ai = root.addComponent<EnemyAI>();
  ai.animator = &bridge;
  ai.GFX = &bridge.gameObject();
  ai.rb = root.getComponent<Rigidbody>();
  ai.capsule = root.getComponent<CapsuleCollider>();
  ai.CollisionLayer = Layers::bit(Layers::Environment);
  ai.lookaheadDistance = 0.4f;
  ai.KnockdownTimeout = 1.0f;
  ai.enableAI = false;
  EnemyAttacks attacks = builtInEnemyAttacks();
  ai.AttackList = std::move(attacks.single);
  ai.punchComboList = std::move(attacks.punchCombo);
  ai.kickComboList = std::move(attacks.kickCombo);
  return ai;
}

}  // namespace qv::content
