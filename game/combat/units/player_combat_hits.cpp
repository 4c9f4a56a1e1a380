// PlayerCombat's receiving side: defence, hit reactions, the hit counter, the knock-down with
// its stand-up, death and the restart that follows it.
#include <algorithm>
#include <optional>

#include "game/combat/audio/global_audio_player.h"
#include "game/combat/enemy/enemy_manager.h"
#include "game/combat/units/combat_trace.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/main_camera.h"
#include "game/combat/units/player_combat.h"
#include "game/combat/units/player_movement.h"
#include "game/combat/units/screen_menus.h"
#include "game/combat/units/unit_animator.h"
#include "platform/physics.h"
#include "platform/random.h"

namespace {

/// The push of a hit that was not blocked; a fixed value, unlike the block's.
constexpr float kHitPushForce = 1.5f;

/// Hit points after SubstractHealth(damage), as the health system will leave them.
int hpAfter(const HealthSystem& health, int damage) {
  if (health.invulnerable) return health.CurrentHp;
  const long long hp = static_cast<long long>(health.CurrentHp) - damage;
  return static_cast<int>(std::clamp(hp, 0LL, static_cast<long long>(std::max(0, health.MaxHp))));
}

}  // namespace

void PlayerCombat::Hit(const DamageObject& d) {
  if (now() < LastHitTime + hitThreshold || !listed(HitableStates, state())) return;
  cancelInvoke();  // an attack's pending Ready included
  shakeMainCamera(engine(), 0.1f);

  const qv::GameObject* inflictor = d.inflictor.get();
  if (state() == UNITSTATE::DEFEND && !d.DefenceOverride && (isFacingTarget(inflictor) || blockAttacksFromBehind)) {
    blockedHit(d);
    return;
  }
  if (UnitAnimator* a = animator.get()) a->SetAnimatorBool("Defend", false);

  hitKnockDownCount = now() - LastHitTime < static_cast<float>(hitKnockDownResetTime) ? hitKnockDownCount + 1 : 1;
  LastHitTime = now();
  if (UnitAnimator* a = animator.get()) a->ShowHitEffect();

  if (HealthSystem* health = gameObject().getComponent<HealthSystem>()) {
    traceCombat(CombatEvent::Hit, gameObject(), inflictor, d.damage, hpAfter(*health, d.damage));
    health->SubstractHealth(d.damage);
    if (health->CurrentHp == 0) return;  // the "Death" message has done the rest
  } else {
    traceCombat(CombatEvent::Hit, gameObject(), inflictor, d.damage);
  }

  const bool fells = hitKnockDownCount >= knockdownHitCount || !IsGrounded() || d.knockDown;
  if (fells && state() != UNITSTATE::KNOCKDOWN) {
    hitKnockDownCount = 0;
    stopRoutine("KnockDownSequence");
    startRoutine(KnockDownSequence(d.inflictor), "KnockDownSequence");
    playAtChest(d.hitSFX);
    playAtChest(knockdownVoiceSFX);
    traceCombat(CombatEvent::Knockdown, gameObject(), inflictor);
    return;
  }
  normalHit(d);
}

void PlayerCombat::normalHit(const DamageObject& d) {
  UnitAnimator* a = animator.get();
  if (a) a->SetAnimatorTrigger(qv::Random::global().range(0, 2) == 0 ? "Hit1" : "Hit2");
  SetVelocity(qv::Vec3::zero());
  setState(UNITSTATE::HIT);
  // The push routine multiplies by the facing, so the push points away from the attacker.
  if (a) a->AddForce(isFacingTarget(d.inflictor.get()) ? -kHitPushForce : kHitPushForce);
  playAtChest(d.hitSFX);
  playAtChest(hitVoiceSFX);
  invoke("Ready", hitRecoveryTime);
}

void PlayerCombat::blockedHit(const DamageObject& d) {
  UnitAnimator* a = animator.get();
  if (a) a->ShowDefendEffect();
  playAtChest(defenceHitSFX);
  if (a) a->AddForce(isFacingTarget(d.inflictor.get()) ? -hitKnockBackForce : hitKnockBackForce);
  traceCombat(CombatEvent::Block, gameObject(), d.inflictor.get());
}

qv::Routine PlayerCombat::KnockDownSequence(qv::Handle<qv::GameObject> inflictor) {
  setState(UNITSTATE::KNOCKDOWN);
  if (UnitAnimator* a = animator.get()) a->stopAllRoutines();
  co_await qv::nextPhysicsStep();

  // Face the attacker and fly back, away from it.
  const qv::GameObject* attacker = inflictor.get();
  const DIRECTION side = attacker && attacker->transform().position().x > transform().position().x ? DIRECTION::Left
                                                                                                   : DIRECTION::Right;
  currentDirection = side;
  TurnToDir(side);
  if (auto* movement = gameObject().getComponent<PlayerMovement>()) {
    movement->CancelJump();
    movement->SetDirection(side);
  }
  if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger("KnockDown_Up");
  while (IsGrounded()) {
    SetVelocity({KnockbackForce * -toFloat(side), KnockdownUpForce, 0});
    co_await qv::nextPhysicsStep();
  }
  while (rb && rb->velocity().y >= 0) co_await qv::nextPhysicsStep();

  if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger("KnockDown_Down");
  while (!IsGrounded()) co_await qv::nextPhysicsStep();

  if (UnitAnimator* a = animator.get()) {
    a->SetAnimatorTrigger("KnockDown_End");
    a->ShowDustEffectLand();
  }
  shakeMainCamera(engine(), 0.3f);
  GlobalAudioPlayer::PlaySFXAtPosition("Drop", transform().position());

  // Slide to rest over half a second.
  const qv::Vec3 landing = rb ? rb->velocity() : qv::Vec3::zero();
  const float gravityStep =
      qv::PhysicsWorld::of(engine()).gravity().y * static_cast<float>(engine().time().fixedDeltaTime());
  float t = 0;
  while (t < 1) {
    const float vy = rb ? rb->velocity().y : 0.0f;
    SetVelocity(qv::lerp(qv::Vec3{landing.x, vy + gravityStep, landing.z}, qv::Vec3{0, vy, 0}, qv::clamp01(t)));
    t += static_cast<float>(engine().time().deltaTime()) * 2;
    co_await qv::nextFrame();
  }
  SetVelocity(qv::Vec3::zero());
  co_await qv::waitSeconds(KnockdownTimeout);

  if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger("StandUp");
  setState(UNITSTATE::STANDUP);
  traceCombat(CombatEvent::Standup, gameObject());
  co_await qv::waitSeconds(KnockdownStandUpTime);
  setState(UNITSTATE::IDLE);
}

void PlayerCombat::Death() {
  if (isDead) return;
  isDead = true;
  stopAllRoutines();  // a knock-down in progress ends here
  if (UnitAnimator* a = animator.get()) a->stopAllRoutines();
  cancelInvoke();
  SetVelocity(qv::Vec3::zero());
  playAtChest(DeathVoiceSFX);
  if (UnitAnimator* a = animator.get()) a->SetAnimatorBool("Death", true);
  EnemyManager::PlayerHasDied();
  startRoutine(ReStartLevel(), "ReStartLevel");
  traceCombat(CombatEvent::Death, gameObject());
  onPlayerDied.raise(nullptr);
}

qv::Routine PlayerCombat::ReStartLevel() {
  co_await qv::waitSeconds(2);
  auto* screens = engine().findObjectOfType<ScreenMenus>();
  if (!screens) co_return;
  // Kept as a handle: the screen manager may be gone by the end of the fade.
  const qv::Handle<qv::Component> manager = dynamic_cast<qv::Component*>(screens);
  co_await qv::waitSeconds(1.3);
  if (auto* ui = dynamic_cast<ScreenMenus*>(manager.get())) ui->ShowMenu("GameOver", true);
}
