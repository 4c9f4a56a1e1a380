// What the animation bridge reaches on a unit's logic and on what it spawns. The player's combat
// component, the enemy's AI and the projectile implement these, so that the bridge can call
// them without knowing their whole classes.
#pragma once

#include <string>

#include "game/combat/units/damage_object.h"
#include "game/combat/units/unit_types.h"
#include "platform/engine.h"

/// The player's combat side (PlayerCombat).
class PlayerCombatLink {
 public:
  virtual ~PlayerCombatLink() = default;
  /// End of an action.
  virtual void Ready() = 0;
  /// Hit test of the current attack at its impact frame.
  virtual void CheckForHit() = 0;
  /// The facing used for attacks (currentDirection).
  virtual DIRECTION linkDirection() const = 0;
  /// The bone that carries a held weapon and the projectile spawn point (weaponBone), or none.
  virtual qv::Transform* linkWeaponBone() const = 0;
  /// The damage record of the held weapon (currentWeapon.damageObject), or none.
  virtual const DamageObject* linkWeaponDamage() const = 0;
};

/// The enemy's decision side (EnemyAI).
class EnemyAILink {
 public:
  virtual ~EnemyAILink() = default;
  virtual void Ready() = 0;
  virtual void CheckForHit() = 0;
};

/// A fired projectile (Projectile).
class ProjectileLink {
 public:
  virtual ~ProjectileLink() = default;
  virtual void linkSetDirection(DIRECTION direction) = 0;
  virtual void SetDamage(const DamageObject& damage) = 0;
};

/// Marks where a unit's projectiles appear: an empty component on a child of the weapon bone.
class ProjectileSpawnPos : public qv::Component {
 public:
  std::string typeName() const override { return "ProjectileSpawnPos"; }
};

/// What the opponent reads of the player's unit (PlayerMovement): whether it is in the air and
/// the state it is in.
class PlayerUnitLink {
 public:
  virtual ~PlayerUnitLink() = default;
  /// PlayerMovement.jumpInProgress.
  virtual bool linkJumpInProgress() const = 0;
  /// PlayerMovement.playerCurrentState.
  virtual UNITSTATE linkPlayerCurrentState() const = 0;
};

/// What the player's side reads of an enemy (EnemyActions): its state, e.g. to find a felled
/// enemy for a ground attack.
class EnemyUnitLink {
 public:
  virtual ~EnemyUnitLink() = default;
  /// EnemyActions.enemyState.
  virtual UNITSTATE linkEnemyState() const = 0;
};

struct Weapon;

/// A unit that can hold a weapon (PlayerCombat): the weapon pickup hands its weapon over here.
class WeaponHolderLink {
 public:
  virtual ~WeaponHolderLink() = default;
  /// currentWeapon = weapon, its damage's inflictor = the holder, and the hand copy made under
  /// the holder's weapon bone when the weapon has one.
  virtual void equipWeapon(const Weapon& weapon) = 0;
};
