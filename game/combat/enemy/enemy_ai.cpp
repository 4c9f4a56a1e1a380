#include "game/combat/enemy/enemy_ai.h"

#include <algorithm>
#include <cmath>

#include "game/combat/audio/global_audio_player.h"
#include "game/combat/units/combat_trace.h"
#include "game/combat/units/unit_animator.h"
#include "platform/physics.h"

EnemyAI::EnemyAI() {
  bindMethod("SetZSpread", [this] { SetZSpread(); });
  bindMethod("Death", [this] { Death(); });
}

void EnemyAI::start() {
  auto& enemies = EnemyManager::enemyList.get();
  // Enemies of a scene that went away without dying are still listed: they count for nothing.
  std::erase_if(enemies, [](const qv::Handle<qv::GameObject>& h) { return !h; });
  enemies.emplace_back(gameObject());
  // The n-th enemy to start; spread out once they all have.
  ZSpread = static_cast<float>(enemies.size()) - 1;
  invoke("SetZSpread", 0.1);
  if (randomizeValues) SetRandomValues();
  OnStart();
}

void EnemyAI::SetZSpread() {
  const float n = static_cast<float>(EnemyManager::enemyList.get().size());
  const float r = capsule ? capsule->radius : 0.0f;
  ZSpread = zSpreadMultiplier * (ZSpread - (n - 1) * 0.5f) * 2 * r;
  if (ZSpread > attackRangeDistance) ZSpread = attackRangeDistance - 0.1f;
}

void EnemyAI::update() {
  if (!target || !enableAI) {
    // Held idle while switched off, dead or alone.
    Ready();
    return;
  }
  range = GetDistanceToTarget();
  if (isDead) return;
  const bool active = std::find(ActiveAIStates.begin(), ActiveAIStates.end(), enemyState) != ActiveAIStates.end();
  if (active && targetSpotted)
    AI();
  else if (distanceToTarget.length() < sightDistance)
    targetSpotted = true;  // never cleared; the decisions start next frame
}

RANGE EnemyAI::GetDistanceToTarget() {
  if (!target) return RANGE::FARRANGE;
  distanceToTarget = target->transform().position() - transform().position();
  distance = distanceToTarget.length();
  const float ax = std::abs(distanceToTarget.x);
  if (ax <= attackRangeDistance)
    return std::abs(distanceToTarget.z) < hitZRange / 2 ? RANGE::ATTACKRANGE : RANGE::CLOSERANGE;
  if (ax < midRangeDistance) return RANGE::CLOSERANGE;
  if (ax > closeRangeDistance && distance < farRangeDistance) return RANGE::MIDRANGE;
  return RANGE::FARRANGE;
}

void EnemyAI::AI() {
  LookAtTarget(targetTransform());
  if (range != RANGE::ATTACKRANGE) {
    if (enemyTactic == ENEMYTACTIC::ENGAGE)
      WalkTo(attackRangeDistance, 0);
    else
      keepDistance(RangeMarging);
    return;
  }
  if (!cliffSpotted) {
    // Every tactic attacks in attack range.
    if (now() - lastAttackTime > attackInterval)
      ATTACK();
    else
      Ready();
    return;
  }
  // A pit ahead: an engaging unit holds still; the others keep their distance.
  if (enemyTactic != ENEMYTACTIC::ENGAGE) keepDistance(0);
}

void EnemyAI::keepDistance(float closeMargin) {
  switch (enemyTactic) {
    case ENEMYTACTIC::ENGAGE:
      break;
    case ENEMYTACTIC::KEEPCLOSEDISTANCE:
      WalkTo(closeRangeDistance, closeMargin);
      break;
    case ENEMYTACTIC::KEEPMEDIUMDISTANCE:
      WalkTo(midRangeDistance, RangeMarging);
      break;
    case ENEMYTACTIC::KEEPFARDISTANCE:
      WalkTo(farRangeDistance, RangeMarging);
      break;
    case ENEMYTACTIC::STANDSTILL:
      Ready();
      break;
  }
}

void EnemyAI::Death() {
  // Every later blow at 0 hit points sends "Death" again.
  if (isDead) return;
  stopAllRoutines();
  cancelInvoke();

  isDead = true;
  enableAI = false;
  if (animator) animator->SetAnimatorBool("isDead", true);
  Move(qv::Vec3::zero(), 0);
  EnemyManager::RemoveEnemyFromList(gameObject());
  // Off the fighters' layers: no attack box finds any part of it any more.
  gameObject().setLayerRecursively(qv::Layers::Default);

  if (enemyState == UNITSTATE::KNOCKDOWNGROUNDED)
    startRoutine(GroundHit(), "GroundHit");  // no stand-up: isDead is set
  else
    setTrigger("Death");
  GlobalAudioPlayer::PlaySFXAtPosition("EnemyDeath", transform().position());
  if (animator) startRoutine(animator->FlickerCoroutine(2.0f), "FlickerCoroutine");
  enemyState = UNITSTATE::DEATH;
  traceCombat(CombatEvent::Death, gameObject());

  if (!OnUnitDestroy.empty()) OnUnitDestroy.raise(&gameObject());
  onEnemyDied.raise(&gameObject());
}
