// The fighting half of the player's unit. Attacking: punch and kick combo chains sharing one
// step counter, a jump kick, ground attacks on a felled enemy, items and a held weapon, and the
// hit test at an attack's impact frame. Receiving: defence, hit reactions, the hit counter that
// fells the player, the knock-down with its stand-up, and death.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/combat/level/weapon.h"
#include "game/combat/units/damage_object.h"
#include "game/combat/units/unit_links.h"
#include "game/combat/units/unit_types.h"
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/math.h"

class InputManager;
class UnitAnimator;
class UnitState;
namespace qv {
class Rigidbody;
}

class PlayerCombat : public qv::Component,
                     public IDamagable<DamageObject>,
                     public PlayerCombatLink,
                     public WeaponHolderLink {
 public:
  /// Carries a held weapon and the projectile spawn point.
  qv::Handle<qv::Transform> weaponBone;
  /// The animation bridge, found among the children when the scene starts.
  qv::Handle<UnitAnimator> animator;
  qv::Handle<UnitState> playerState;
  qv::Handle<qv::Rigidbody> rb;
  /// Depth (z) size of every hit volume of this unit.
  float hitZRange = 2.0f;
  /// The current step in the active combo chain; one counter for both chains.
  int attackNum = -1;

  std::vector<DamageObject> PunchCombo;
  std::vector<DamageObject> KickCombo;
  DamageObject JumpKickData;
  DamageObject GroundPunchData;
  DamageObject GroundKickData;
  /// The attack in progress or last started.
  std::optional<DamageObject> lastAttack;

  bool blockAttacksFromBehind = false;
  /// A combo continues only when the previous step hit something.
  bool comboContinueOnHit = true;
  /// Switching between punch and kick restarts the chain.
  bool resetComboChainOnChangeCombo = false;
  /// When false, JUMPING joins the hitable states when the scene starts.
  bool invulnerableDuringJump = false;
  /// When false, defence locks the facing.
  bool canTurnWhileDefending = false;
  /// Seconds in HIT before Ready.
  float hitRecoveryTime = 0.4f;
  /// Hits within this many seconds after the last accepted hit are ignored.
  float hitThreshold = 0.2f;
  /// The push-back of a blocked hit, units/s.
  float hitKnockBackForce = 1.5f;
  /// Reach of the ground attacks.
  float GroundAttackDistance = 1.5f;
  /// Hits in a row that fell the player.
  int knockdownHitCount = 3;
  /// Seconds lying on the ground before standing up.
  float KnockdownTimeout = 0;
  /// Upward and backward speeds when felled, units/s.
  float KnockdownUpForce = 5.0f;
  float KnockbackForce = 4.0f;
  /// Duration of the stand-up.
  float KnockdownStandUpTime = 0.8f;
  std::string knockdownVoiceSFX;
  std::string hitVoiceSFX;
  std::string DeathVoiceSFX;
  std::string defenceHitSFX;

  /// Facing used for attacks; 0 until the first input.
  DIRECTION currentDirection = static_cast<DIRECTION>(0);
  /// The pickup the unit stands next to.
  qv::Handle<qv::GameObject> itemInRange;
  std::optional<Weapon> currentWeapon;
  /// A further chain step was asked for during the current attack.
  bool continuePunchCombo = false;
  bool continueKickCombo = false;
  /// Game time at which lastAttack started.
  float lastAttackTime = 0;
  /// The last hit test touched something damageable.
  bool targetHit = false;
  int hitKnockDownCount = 0;
  /// A gap of this many whole seconds restarts the hit count.
  int hitKnockDownResetTime = 2;
  /// Game time of the last accepted hit.
  float LastHitTime = 0;
  bool isDead = false;

  int EnemyLayer = -1;
  int DestroyableObjectLayer = -1;
  int EnvironmentLayer = -1;
  /// What the hit volumes test against.
  std::uint32_t HitLayerMask = 0;
  /// Copied every frame from the animator's "isGrounded".
  bool isGrounded = false;
  /// A velocity request, applied in the next physics step whatever the state.
  qv::Vec3 fixedVelocity;
  bool updateVelocity = false;
  qv::Handle<InputManager> inputManager;
  INPUTACTION lastAttackInput = INPUTACTION::NONE;
  /// Facing when lastAttack started; orients its hit volume.
  DIRECTION lastAttackDirection = static_cast<DIRECTION>(0);
  /// Raised once, at death; the argument carries no object.
  qv::Event<qv::GameObject*> onPlayerDied;

  /// States in which combat input is accepted.
  std::vector<UNITSTATE> AttackStates{UNITSTATE::IDLE, UNITSTATE::WALK,  UNITSTATE::JUMPING,
                                      UNITSTATE::PUNCH, UNITSTATE::KICK, UNITSTATE::DEFEND};
  /// States in which hits are taken; every other state makes the player immune.
  std::vector<UNITSTATE> HitableStates{UNITSTATE::DEFEND, UNITSTATE::HIT,   UNITSTATE::IDLE,      UNITSTATE::LAND,
                                       UNITSTATE::PUNCH,  UNITSTATE::KICK,  UNITSTATE::THROW,     UNITSTATE::WALK,
                                       UNITSTATE::GROUNDKICK, UNITSTATE::GROUNDPUNCH};
  /// States in which the defence flag is obeyed.
  std::vector<UNITSTATE> DefendStates{UNITSTATE::IDLE, UNITSTATE::DEFEND, UNITSTATE::WALK};

  PlayerCombat();

  // Input listeners
  void CombatInputEvent(INPUTACTION action);
  void MovementInputEvent(qv::Vec2 inputVector);

  /// Starts an attack: trigger, state, the record as lastAttack, and Ready after its duration
  /// (except for the jump kick, which ends on landing).
  void doAttack(DamageObject& d, UNITSTATE state, INPUTACTION inputAction);
  /// The damage an attack of this fighter deals: doubled for every punch (chain steps, the
  /// ground punch) while the double-punch power-up is bought, and for every kick (chain steps,
  /// the ground kick, the jump kick) while double kick is. The configured records keep their
  /// values; only lastAttack carries the doubled damage.
  static int powerUpDamage(int damage, INPUTACTION inputAction);
  /// Hit test of the current attack at its impact frame.
  void CheckForHit() override;
  /// End of an attack, hit or pickup: the next chain step when one was asked for, else IDLE.
  void Ready() override;

  /// Receives an attack.
  void Hit(const DamageObject& d) override;
  /// The "Death" message; acts once.
  void Death();

  void SetVelocity(qv::Vec3 velocity);
  /// Instant turn: the rotation looks along (0, 0, -dir); only +1 and -1 turn.
  void TurnToDir(DIRECTION dir);
  /// g lies on the side of x the unit faces; equal x never counts.
  bool isFacingTarget(const qv::GameObject* g) const;
  bool IsGrounded() const;
  /// A felled enemy lies within reach on the side the unit faces.
  bool NearbyEnemyDown() const;

  // Routines
  qv::Routine KnockDownSequence(qv::Handle<qv::GameObject> inflictor);
  qv::Routine JumpKickInProgress();
  qv::Routine ReStartLevel();
  qv::Routine destroyCurrentWeapon(float delay);

  // Items and weapons
  void ItemInRange(qv::GameObject* item);
  void ItemOutOfRange(qv::GameObject* item);
  void interactWithItem();
  void pickupItem();
  void equipWeapon(const Weapon& weapon) override;
  void useCurrentWeapon();
  Weapon* GetCurrentWeapon() { return currentWeapon ? &*currentWeapon : nullptr; }

  UNITSTATE state() const;
  void setState(UNITSTATE state);

  // PlayerCombatLink
  DIRECTION linkDirection() const override { return currentDirection; }
  qv::Transform* linkWeaponBone() const override { return weaponBone.get(); }
  const DamageObject* linkWeaponDamage() const override {
    return currentWeapon ? &currentWeapon->damageObject : nullptr;
  }

  std::string typeName() const override { return "PlayerCombat"; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;
  void lateUpdate() override;

 private:
  static bool listed(const std::vector<UNITSTATE>& states, UNITSTATE s);
  float now() const;
  void defend();
  void transferRootMotion();
  /// A chain press outside an attack: the next step within the combo window, else step 0.
  void chainStep(std::vector<DamageObject>& chain, bool continueFlag, UNITSTATE state, INPUTACTION input,
                 bool needTrigger);
  /// The next step after a continue press, started from Ready.
  void continueChain(std::vector<DamageObject>& chain, UNITSTATE state, INPUTACTION input);
  void jumpKick();
  void punchPressed();
  void kickPressed();
  /// The hit box of the current attack, oriented by `facing`.
  std::vector<qv::Collider*> collidersInHitBox(DIRECTION facing) const;
  void blockedHit(const DamageObject& d);
  void normalHit(const DamageObject& d);
  void playAtChest(const std::string& sfx) const;
};
