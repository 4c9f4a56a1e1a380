// The attack record handed from attacker to victim, and the one operation through which
// anything hittable receives it.
#pragma once

#include <string>

#include "platform/engine.h"

/// One configured attack. Owned by the unit that lists it; only `inflictor` changes in play
/// (each time the attack starts it is set to the attacker).
struct DamageObject {
  /// Animator trigger that starts the attack; empty means "no such attack configured".
  std::string animTrigger;
  /// Hit points removed from the victim.
  int damage = 0;
  /// Seconds from the start of the attack until the attacker is ready again.
  float duration = 1.0f;
  /// Grace seconds after `duration` in which a new press continues the combo chain.
  float comboResetTime = 0.5f;
  /// Sound played at the victim when the attack lands.
  std::string hitSFX;
  bool knockDown = false;
  /// A hit on an enemy starts a short slow motion.
  bool slowMotionEffect = false;
  /// The attack cannot be blocked.
  bool DefenceOverride = false;
  /// Can hit an enemy lying on the ground (which ignores every other attack).
  bool isGroundAttack = false;
  /// Edge length of the hit volume in x and y, world units.
  float CollSize = 0;
  /// Horizontal distance of the hit volume's centre from the attacker, along the facing.
  float collDistance = 0;
  /// Height of the hit volume's centre above the attacker's origin.
  float collHeight = 0;
  /// The attacking unit.
  qv::Handle<qv::GameObject> inflictor;

  explicit DamageObject(int _damage = 0, qv::GameObject* _inflictor = nullptr) : damage(_damage), inflictor(_inflictor) {}
};

/// Something that can be hit: player combat, the enemy and breakable props implement it for
/// DamageObject. Hit detection looks it up on every collider it finds.
template <class T>
class IDamagable {
 public:
  virtual ~IDamagable() = default;
  virtual void Hit(const T& damage) = 0;
};
