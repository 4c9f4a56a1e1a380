// The enemy's receiving side: blocking by chance, hit reactions, the knock-down with its
// stand-up, and the ground hit on a lying unit.
#include <algorithm>
#include <string>

#include "game/combat/audio/global_audio_player.h"
#include "game/combat/enemy/enemy_actions.h"
#include "game/combat/enemy/enemy_manager.h"
#include "game/combat/units/cam_shake.h"
#include "game/combat/units/cam_slow_motion_delay.h"
#include "game/combat/units/combat_trace.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/unit_animator.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"

namespace {

bool contains(const std::vector<UNITSTATE>& states, UNITSTATE s) {
  return std::find(states.begin(), states.end(), s) != states.end();
}

/// The main camera's component of type T, or none.
template <class T>
T* mainCameraComponent(const qv::Engine& engine) {
  qv::Camera* camera = qv::Camera::main(engine);
  return camera ? camera->gameObject().getComponent<T>() : nullptr;
}

/// The hit points the health component will be left with after `damage`.
int hpAfter(const HealthSystem& health, int damage) {
  if (health.invulnerable) return health.CurrentHp;
  const long long hp = static_cast<long long>(health.CurrentHp) - damage;
  return static_cast<int>(std::clamp<long long>(hp, 0, std::max(health.MaxHp, 0)));
}

}  // namespace

void EnemyActions::Hit(const DamageObject& d) {
  // A dead unit is left to its flicker: nothing may stop it.
  if (isDead) return;
  if (!contains(HitableStates, enemyState)) return;
  if (enemyState == UNITSTATE::KNOCKDOWNGROUNDED && !d.isGroundAttack) return;

  // Only the newest recovery survives. A running combo goes on with the next attack.
  cancelInvoke();
  stopAllRoutines();
  if (animator) animator->stopAllRoutines();
  Move(qv::Vec3::zero(), 0);
  lastAttackTime = now();

  qv::GameObject* inflictor = d.inflictor.get();
  // The opponent blocks by chance whichever way it faces (the player's defence needs facing).
  if (!d.DefenceOverride && contains(defendableStates, enemyState)) {
    if (static_cast<float>(qv::Random::global().range(0, 100)) < defendChance) {
      traceCombat(CombatEvent::Block, gameObject(), inflictor);
      Defend();
      return;
    }
  }

  const qv::Vec3 own = transform().position();
  GlobalAudioPlayer::PlaySFXAtPosition(d.hitSFX, own);
  ShowHitEffectAtPosition({own.x, (inflictor ? inflictor->transform().position().y : own.y) + d.collHeight, own.z});
  if (auto* shake = mainCameraComponent<CamShake>(engine())) shake->Shake(0.1f);
  if (d.slowMotionEffect)
    if (auto* slow = mainCameraComponent<CamSlowMotionDelay>(engine())) slow->StartSlowMotionDelay(0.2f);

  if (auto* health = gameObject().getComponent<HealthSystem>()) {
    // The trace line comes before the damage: a killing blow's "death" line follows it.
    traceCombat(CombatEvent::Hit, gameObject(), inflictor, d.damage, hpAfter(*health, d.damage));
    health->SubstractHealth(d.damage);
    // At 0 the "Death" message has reached the unit's death handler already.
    if (health->CurrentHp == 0) return;
  } else {
    traceCombat(CombatEvent::Hit, gameObject(), inflictor, d.damage);
  }

  if (enemyState == UNITSTATE::KNOCKDOWNGROUNDED) {
    stopAllRoutines();
    enemyState = UNITSTATE::GROUNDHIT;
    startRoutine(GroundHit(), "GroundHit");
    return;
  }
  takeHitReaction(d);
}

void EnemyActions::takeHitReaction(const DamageObject& d) {
  qv::GameObject* inflictor = d.inflictor.get();
  const bool fromPlusX = inflictor && inflictor->transform().position().x > transform().position().x;
  TurnToDir(fromPlusX ? DIRECTION::Left : DIRECTION::Right);
  if (d.knockDown) {
    startRoutine(KnockDownSequence(d.inflictor), "KnockDownSequence");
    return;
  }
  setTrigger("Hit" + std::to_string(qv::Random::global().range(1, 3)));
  enemyState = UNITSTATE::HIT;
  LookAtTarget(inflictor ? &inflictor->transform() : nullptr);
  if (animator) animator->AddForce(-KnockbackForce);
  if (enemyTactic != ENEMYTACTIC::ENGAGE) EnemyManager::setAgressive(gameObject());
  invoke("Ready", hitRecoveryTime);
}

void EnemyActions::Defend() {
  enemyState = UNITSTATE::DEFEND;
  if (animator) animator->ShowDefendEffect();
  setTrigger("Defend");
  GlobalAudioPlayer::PlaySFX("DefendHit");
  if (animator) animator->currentDirection = currentDirection;
}

qv::Routine EnemyActions::KnockDownSequence(qv::Handle<qv::GameObject> inflictor) {
  enemyState = UNITSTATE::KNOCKDOWN;
  traceCombat(CombatEvent::Knockdown, gameObject(), inflictor.get());
  co_await qv::nextPhysicsStep();

  // Launched up and away from the inflictor.
  DIRECTION dir = DIRECTION::Left;
  if (qv::GameObject* by = inflictor.get())
    dir = by->transform().position().x > transform().position().x ? DIRECTION::Left : DIRECTION::Right;
  currentDirection = dir;
  if (animator) animator->currentDirection = dir;
  TurnToDir(dir);
  setTrigger("KnockDown_Up");
  while (IsGrounded()) {
    SetVelocity({-toFloat(dir) * KnockbackForce, KnockdownUpForce, 0});
    co_await qv::nextPhysicsStep();
  }
  while (verticalVelocity() >= 0) co_await qv::nextPhysicsStep();

  setTrigger("KnockDown_Down");
  while (!IsGrounded()) co_await qv::nextPhysicsStep();

  setTrigger("KnockDown_End");
  GlobalAudioPlayer::PlaySFXAtPosition("Drop", transform().position());
  setFloat("MovementSpeed", 0);
  if (animator) animator->ShowDustEffectLand();
  enemyState = UNITSTATE::KNOCKDOWNGROUNDED;
  Move(qv::Vec3::zero(), 0);
  if (auto* shake = mainCameraComponent<CamShake>(engine())) shake->Shake(0.3f);
  if (animator) animator->ShowDustEffectLand();

  // Slide to rest over half a second.
  const qv::Vec3 from = rb ? rb->velocity() : qv::Vec3::zero();
  constexpr float rate = 2;
  float t = 0;
  while (t < 1) {
    const float vy = verticalVelocity();
    SetVelocity(qv::lerp(qv::Vec3{from.x, vy + gravityStep(), from.z}, qv::Vec3{0, vy, 0}, qv::clamp01(t)));
    t += rate * static_cast<float>(engine().time().fixedDeltaTime());
    co_await qv::nextPhysicsStep();
  }

  Move(qv::Vec3::zero(), 0);
  co_await qv::waitSeconds(KnockdownTimeout);

  enemyState = UNITSTATE::STANDUP;
  setTrigger("StandUp");
  traceCombat(CombatEvent::Standup, gameObject());
  invoke("Ready", standUpTime);
}

qv::Routine EnemyActions::GroundHit() {
  cancelInvoke();
  GlobalAudioPlayer::PlaySFXAtPosition("EnemyGroundPunchHit", transform().position());
  setTrigger("GroundHit");
  co_await qv::waitSeconds(KnockdownTimeout);
  if (!isDead) {
    setTrigger("StandUp");
    traceCombat(CombatEvent::Standup, gameObject());
  }
  // Stays GROUNDHIT until then.
  invoke("Ready", standUpTime);
}

void EnemyActions::ShowHitEffectAtPosition(qv::Vec3 pos) { engine().instantiate("HitEffect", pos, qv::Quat::identity()); }
