// The enemy's walking: towards its target or away from it, with the probes that stop it at
// walls, pits and without ground underfoot, and the velocity hand-off to the physics step.
#include <algorithm>

#include "game/combat/enemy/enemy_actions.h"
#include "game/combat/units/unit_animator.h"
#include "platform/physics.h"

void EnemyActions::WalkTo(float proximityRange, float movementMargin) {
  LookAtTarget(targetTransform());
  enemyState = UNITSTATE::WALK;
  if (!target) return;

  // An engaging unit keeps its depth offset within the attack range.
  const float zo = enemyTactic == ENEMYTACTIC::ENGAGE ? std::clamp(ZSpread, 0.0f, attackRangeDistance) : ZSpread;
  const qv::Vec3 own = transform().position();
  const qv::Vec3 goal = target->transform().position();
  const float dx = goal.x - own.x;

  if (distance >= proximityRange) {
    moveDirection = {dx, 0, goal.z - (own.z + zo)};
    if (walkIfClear(walkSpeed, 1)) return;
  }
  if (distance <= proximityRange - movementMargin) {
    moveDirection = {-dx, 0, 0};
    if (walkIfClear(walkBackwardSpeed, -1)) return;
  }
  // Inside the dead band, or stopped by a wall, a pit or no ground.
  Move(qv::Vec3::zero(), 0);
  setFloat("MovementSpeed", 0);
}

bool EnemyActions::walkIfClear(float speed, float movementSpeedSign) {
  if (!IsGrounded() || WallSpotted() || PitfallSpotted()) return false;
  Move(moveDirection.normalized(), speed);
  const float sqrSpeed = rb ? rb->velocity().sqrLength() : 0.0f;
  setFloat("MovementSpeed", movementSpeedSign * sqrSpeed);
  return true;
}

void EnemyActions::Move(qv::Vec3 vector, float speed) {
  if (std::find(NoMovementStates.begin(), NoMovementStates.end(), enemyState) != NoMovementStates.end())
    fixedVelocity = qv::Vec3::zero();
  else
    fixedVelocity = {vector.x * speed, verticalVelocity() + gravityStep(), vector.z * speed};
  updateVelocity = true;
}

void EnemyActions::SetVelocity(qv::Vec3 velocity) {
  fixedVelocity = velocity;
  updateVelocity = true;
}

bool EnemyActions::IsGrounded() {
  isGrounded = false;
  if (capsule) {
    const qv::Bounds b = capsule->bounds();
    const qv::Vec3 bottom = b.center + qv::Vec3::down() * (b.extents.y - 0.1f);
    isGrounded = qv::PhysicsWorld::of(engine()).checkCapsule(b.center, bottom, capsule->radius, CollisionLayer);
  }
  return isGrounded;
}

bool EnemyActions::WallSpotted() {
  wallspotted = false;
  if (capsule) {
    const qv::Vec3 centre =
        transform().position() + capsule->center + moveDirection.normalized() * lookaheadDistance;
    wallspotted = !qv::PhysicsWorld::of(engine()).overlapSphere(centre, capsule->radius, CollisionLayer).empty();
  }
  return wallspotted;
}

bool EnemyActions::PitfallSpotted() {
  if (ignoreCliffs) {
    cliffSpotted = false;
    return false;
  }
  const float radius = capsule ? capsule->radius : 0.0f;
  const qv::Vec3 origin = transform().position() + qv::Vec3::up() * 0.3f +
                          qv::Vec3::right() * ((radius + lookaheadDistance) * moveDirection.normalized().x);
  cliffSpotted = !qv::PhysicsWorld::of(engine()).raycast(origin, qv::Vec3::down(), 1.0f, CollisionLayer);
  return cliffSpotted;
}
