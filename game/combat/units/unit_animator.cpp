#include "game/combat/units/unit_animator.h"

#include <cmath>

#include "game/combat/audio/global_audio_player.h"
#include "game/combat/units/cam_shake.h"
#include "game/combat/units/math_utilities.h"
#include "game/combat/units/unit_links.h"
#include "platform/log.h"
#include "platform/render.h"

namespace {

/// A number argument of an animation event (a float from the clip, or any number from code).
float numberArg(const qv::Arg& arg) {
  if (const float* f = std::any_cast<float>(&arg)) return *f;
  if (const double* d = std::any_cast<double>(&arg)) return static_cast<float>(*d);
  if (const int* i = std::any_cast<int>(&arg)) return static_cast<float>(*i);
  return 0;
}

std::string textArg(const qv::Arg& arg) {
  if (const std::string* s = std::any_cast<std::string>(&arg)) return *s;
  if (const char* const* c = std::any_cast<const char*>(&arg)) return *c ? *c : "";
  return {};
}

}  // namespace

UnitAnimator::UnitAnimator() {
  // Animation events and messages reach the bridge by these names.
  bindMethod("Ready", [this] { Ready(); });
  bindMethod("Check4Hit", [this] { Check4Hit(); });
  bindMethod("ShowHitEffect", [this] { ShowHitEffect(); });
  bindMethod("ShowDefendEffect", [this] { ShowDefendEffect(); });
  bindMethod("ShowDustEffectLand", [this] { ShowDustEffectLand(); });
  bindMethod("ShowDustEffectJump", [this] { ShowDustEffectJump(); });
  bindMethod("PlaySFX", [this](const qv::Arg& a) { PlaySFX(textArg(a)); });
  bindMethod("CamShake", [this](const qv::Arg& a) { CamShake(numberArg(a)); });
  bindMethod("SpawnProjectile", [this](const qv::Arg& a) { SpawnProjectile(textArg(a)); });
}

void UnitAnimator::awake() {
  if (!animator) animator = gameObject().getComponent<qv::Animator>();
  qv::Transform* parent = transform().parent();
  isplayer = parent && parent->gameObject().compareTag("Player");
  currentDirection = DIRECTION::Right;
}

qv::GameObject& UnitAnimator::unit() const {
  qv::Transform* parent = transform().parent();
  return parent ? parent->gameObject() : gameObject();
}

void UnitAnimator::SetAnimatorTrigger(std::string_view triggerName) {
  if (animator) animator->setTrigger(triggerName);
}

void UnitAnimator::SetAnimatorBool(std::string_view name, bool state) {
  if (animator) animator->setBool(name, state);
}

void UnitAnimator::SetAnimatorFloat(std::string_view name, float value) {
  if (animator) animator->setFloat(name, value);
}

void UnitAnimator::Ready() {
  // The unit is expected to carry the matching logic; without it the end of the action has
  // nowhere to go.
  if (isplayer) {
    if (auto* combat = unit().getComponent<PlayerCombatLink>()) combat->Ready();
  } else if (auto* ai = unit().getComponent<EnemyAILink>()) {
    ai->Ready();
  }
}

void UnitAnimator::Check4Hit() {
  qv::GameObject& owner = unit();
  if (isplayer) {
    if (auto* combat = owner.getComponent<PlayerCombatLink>())
      combat->CheckForHit();
    else
      qv::logDebug("no player combat component found on gameObject '" + owner.name() + "'.");
  } else {
    if (auto* ai = owner.getComponent<EnemyAILink>())
      ai->CheckForHit();
    else
      qv::logDebug("no enemy AI component found on gameObject '" + owner.name() + "'.");
  }
}

void UnitAnimator::showEffect(const std::string& effect, float height) {
  if (effect.empty()) return;
  engine().instantiate(effect, transform().position() + qv::Vec3::up() * height, qv::Quat::identity());
}

void UnitAnimator::ShowHitEffect() { showEffect(HitEffect, kHitEffectHeight); }
void UnitAnimator::ShowDefendEffect() { showEffect(DefendEffect, kDefendEffectHeight); }
void UnitAnimator::ShowDustEffectLand() { showEffect(DustEffectLand, kDustEffectHeight); }
void UnitAnimator::ShowDustEffectJump() { showEffect(DustEffectJump, kDustEffectHeight); }

void UnitAnimator::PlaySFX(std::string_view sfxName) {
  GlobalAudioPlayer::PlaySFXAtPosition(sfxName, transform().position() + qv::Vec3::up());
}

void UnitAnimator::AddForce(float force) { startRoutine(AddForceCoroutine(force), "AddForceCoroutine"); }

qv::Routine UnitAnimator::FlickerCoroutine(float delayBeforeStart) {
  co_await qv::waitSeconds(delayBeforeStart);
  qv::Engine& e = engine();
  if (!gameObject().getComponentsInChildren<qv::MeshRenderer>().empty()) {
    auto showAll = [this](bool shown) {
      // Collected afresh each frame: a part of the model may be removed while it blinks.
      for (qv::MeshRenderer* r : gameObject().getComponentsInChildren<qv::MeshRenderer>()) r->setEnabled(shown);
    };
    float t = 0;
    while (t < 1) {
      const float f = qv::lerp(15.0f, 35.0f, MathUtilities::Coserp(0, 1, t));
      showAll(std::sin(f * static_cast<float>(e.time().time())) > 0);
      t += static_cast<float>(e.time().deltaTime()) * 0.5f;
      co_await qv::nextFrame();
    }
    showAll(false);
  }
  e.destroy(unit());
}

void UnitAnimator::CamShake(float intensity) {
  qv::Camera* camera = qv::Camera::main(engine());
  if (!camera) return;
  if (auto* shake = camera->gameObject().getComponent<::CamShake>()) shake->Shake(intensity);
}

void UnitAnimator::SpawnProjectile(std::string_view name) {
  qv::GameObject* projectile = engine().instantiate(name);
  if (!projectile) return;
  auto* combat = unit().getComponent<PlayerCombatLink>();
  if (!combat) return;
  if (auto* p = projectile->getComponent<ProjectileLink>()) {
    p->linkSetDirection(combat->linkDirection());
    if (const DamageObject* weapon = combat->linkWeaponDamage()) p->SetDamage(*weapon);
  }
  if (qv::Transform* bone = combat->linkWeaponBone()) {
    auto* marker = bone->gameObject().getComponentInChildren<ProjectileSpawnPos>();
    projectile->transform().setPosition(marker ? marker->transform().position() : bone->position());
  }
}
