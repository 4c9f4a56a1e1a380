// The bridge between a unit's animation state machine and its logic, on the unit's model child:
// parameters by name, animation events back into the logic (impact frame, end of an action,
// sounds, camera shakes, projectiles), the hit, block and dust effects, the push-back and the
// death flicker.
#pragma once

#include <string>
#include <string_view>

#include "game/combat/units/unit_types.h"
#include "platform/animation.h"
#include "platform/engine.h"

class UnitAnimator : public qv::Component {
 public:
  /// The unit's facing, copied here by its owner; read by the push-back.
  DIRECTION currentDirection = DIRECTION::Right;
  /// Effect templates by name.
  std::string DustEffectLand;
  std::string DustEffectJump;
  std::string HitEffect;
  std::string DefendEffect;
  /// The state machine; the object's own when unset.
  qv::Handle<qv::Animator> animator;
  /// The parent object carries the tag "Player".
  bool isplayer = false;

  /// Heights above the model of the effects it spawns.
  static constexpr float kHitEffectHeight = 1.6f;
  static constexpr float kDefendEffectHeight = 1.3f;
  static constexpr float kDustEffectHeight = 0.13f;

  UnitAnimator();

  void SetAnimatorTrigger(std::string_view triggerName);
  void SetAnimatorBool(std::string_view name, bool state);
  void SetAnimatorFloat(std::string_view name, float value);
  void SetDirection(DIRECTION dir) { currentDirection = dir; }

  /// End of an action: the player's combat Ready, or the enemy AI's.
  void Ready();
  /// Impact frame: the logic's hit test; a missing logic component is a log line.
  void Check4Hit();

  void ShowHitEffect();
  void ShowDefendEffect();
  void ShowDustEffectLand();
  void ShowDustEffectJump();
  /// The named sound at the model's position, one unit up.
  void PlaySFX(std::string_view sfxName);
  /// Pushes the unit's body along its facing for about 1/8 s, easing out from |force|.
  void AddForce(float force);
  /// The death flicker: after the delay the model blinks faster and faster for 2 s, then the
  /// whole unit is removed. The caller runs it on a component of its own on the same unit, so
  /// that the routine ends with the unit.
  qv::Routine FlickerCoroutine(float delayBeforeStart);
  /// Shakes the main camera when it has a CamShake.
  void CamShake(float intensity);
  /// Creates a projectile from the template of that name; the player's one flies along its
  /// facing from the weapon bone's spawn point.
  void SpawnProjectile(std::string_view name);

  std::string typeName() const override { return "UnitAnimator"; }

 protected:
  void awake() override;

 private:
  /// The unit's root: the parent object (this one when there is none).
  qv::GameObject& unit() const;
  void showEffect(const std::string& effect, float height);
  qv::Routine AddForceCoroutine(float force);
};
