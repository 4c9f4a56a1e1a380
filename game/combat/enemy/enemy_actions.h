// The body of a computer-controlled fighter: its attacks and their hit test, walking towards or
// away from its target with the wall, pit and ground probes, facing, going idle, and the
// receiving side (blocking, hit reactions, the knock-down and the ground hit). The decisions
// are EnemyAI's, which derives from it and owns the hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/combat/enemy/enemy_types.h"
#include "game/combat/units/damage_object.h"
#include "game/combat/units/unit_links.h"
#include "game/combat/units/unit_types.h"
#include "platform/engine.h"
#include "platform/event.h"

class UnitAnimator;
namespace qv {
class Rigidbody;
class CapsuleCollider;
}  // namespace qv

class EnemyActions : public qv::Component, public EnemyUnitLink {
 public:
  /// The fighter to fight; when empty at start, the object tagged "Player".
  qv::Handle<qv::GameObject> target;
  /// The animation bridge on the graphics child.
  qv::Handle<UnitAnimator> animator;
  /// The graphics child; kept for the template, read by no code here.
  qv::Handle<qv::GameObject> GFX;
  qv::Handle<qv::Rigidbody> rb;
  /// The unit's collider; its radius sizes the probes.
  qv::Handle<qv::CapsuleCollider> capsule;

  /// Single attacks, and the steps of the two combos in order.
  std::vector<DamageObject> AttackList;
  std::vector<DamageObject> punchComboList;
  std::vector<DamageObject> kickComboList;
  /// Single attacks drawn at random (never the same twice running) instead of in list order.
  bool PickRandomAttack = false;
  /// Depth of the attack box, and the depth tolerance of the attack range.
  float hitZRange = 2.0f;
  /// Percent (0 to 100) of blockable hits that are blocked.
  float defendChance = 0;
  float hitRecoveryTime = 0.4f;
  float standUpTime = 1.1f;
  bool canDefendDuringAttack = false;
  /// When false, no attack starts while the target is in a jump.
  bool AttackPlayerAirborne = false;
  /// The attack under way; CheckForHit applies it.
  std::optional<DamageObject> lastAttack;
  /// The current entry of AttackList.
  int AttackCounter = 0;
  bool canHitEnemies = false;
  bool canHitDestroyableObjects = false;
  /// Game time of the last attack start or hit taken.
  float lastAttackTime = 0;
  bool pickARandomName = false;
  /// Names, one per line.
  std::shared_ptr<const std::string> enemyNamesList;
  std::string enemyName;
  float attackRangeDistance = 1.4f;
  float closeRangeDistance = 2.0f;
  float midRangeDistance = 3.0f;
  float farRangeDistance = 4.5f;
  /// Dead band below a kept distance before the unit backs off.
  float RangeMarging = 1.0f;
  float walkSpeed = 1.95f;
  float walkBackwardSpeed = 1.2f;
  float sightDistance = 10.0f;
  /// Minimum seconds between attack starts.
  float attackInterval = 1.2f;
  /// Radians per second.
  float rotationSpeed = 15.0f;
  /// How far ahead walls and pits are probed.
  float lookaheadDistance = 0;
  bool ignoreCliffs = false;
  /// Seconds lying on the ground after a knock-down or a ground hit.
  float KnockdownTimeout = 0;
  float KnockdownUpForce = 5.0f;
  /// Backward launch speed of a knock-down; push force of a normal hit.
  float KnockbackForce = 4.0f;
  /// Layers this unit's attacks hit; computed at start.
  std::uint32_t HitLayerMask = 0;
  /// Layers that count as ground and walls.
  std::uint32_t CollisionLayer = 0;
  bool randomizeValues = true;
  float zSpreadMultiplier = 2.0f;
  RANGE range = RANGE::ATTACKRANGE;
  ENEMYTACTIC enemyTactic = ENEMYTACTIC::ENGAGE;
  UNITSTATE enemyState = UNITSTATE::IDLE;
  /// Left (1) or Right (-1) once set by LookAtTarget or a knock-down; 0 before.
  DIRECTION currentDirection = static_cast<DIRECTION>(0);
  bool targetSpotted = false;
  bool cliffSpotted = false;
  bool wallspotted = false;
  bool isGrounded = false;
  bool isDead = false;
  /// Walking direction of the last WalkTo; also where the wall and pit probes look.
  qv::Vec3 moveDirection;
  /// Straight-line distance to the target.
  float distance = 0;
  /// Velocity for the next physics step, pending while updateVelocity.
  qv::Vec3 fixedVelocity;
  bool updateVelocity = false;
  bool isInCombo = false;
  bool isPunchCombo = false;
  bool isKickCombo = false;
  int punchComboCounter = 0;
  int kickComboCounter = 0;
  /// The attack draw is repeated while it equals this; nothing changes it.
  int lastRandomAttack = -1;
  std::vector<UNITSTATE> NoMovementStates{UNITSTATE::DEATH, UNITSTATE::ATTACK, UNITSTATE::DEFEND,
                                          UNITSTATE::GROUNDHIT, UNITSTATE::HIT, UNITSTATE::IDLE,
                                          UNITSTATE::KNOCKDOWNGROUNDED, UNITSTATE::STANDUP};
  std::vector<UNITSTATE> HitableStates{UNITSTATE::ATTACK, UNITSTATE::DEFEND, UNITSTATE::HIT,
                                       UNITSTATE::IDLE, UNITSTATE::KICK, UNITSTATE::PUNCH,
                                       UNITSTATE::STANDUP, UNITSTATE::WALK, UNITSTATE::KNOCKDOWNGROUNDED};
  /// Depth offset of this unit from the target's line.
  float ZSpread = 0;
  /// Target position minus own position.
  qv::Vec3 distanceToTarget;
  std::vector<UNITSTATE> defendableStates{UNITSTATE::IDLE, UNITSTATE::WALK, UNITSTATE::DEFEND};

  /// Raised with a unit's object when it goes (its death, or DestroyUnit); the wave system
  /// listens.
  static inline qv::Event<qv::GameObject*> OnUnitDestroy;

  EnemyActions();

  // Setup and the hooks EnemyAI runs --------------------------------------------------------
  void OnStart();
  void OnFixedUpdate();
  void OnLateUpdate();
  void SetRandomValues();

  // Attacks --------------------------------------------------------------------------------
  void ATTACK();
  void punchCombo();
  void kickCombo();
  /// The hit test of the current attack, at its impact frame.
  void CheckForHit();

  // Movement and facing --------------------------------------------------------------------
  void WalkTo(float proximityRange, float movementMargin);
  /// Requests vector × speed for the next physics step; zero in the states that do not move.
  void Move(qv::Vec3 vector, float speed);
  void SetVelocity(qv::Vec3 velocity);
  bool WallSpotted();
  bool PitfallSpotted();
  bool IsGrounded();
  /// Turns at once to look along the facing of `dir`.
  void TurnToDir(DIRECTION dir);
  /// Takes the facing towards `t` and turns towards it at rotationSpeed; nothing for none.
  void LookAtTarget(const qv::Transform* t);
  /// Back to IDLE, standing still.
  void Ready();

  // The receiving side ---------------------------------------------------------------------
  void Hit(const DamageObject& d);
  void Defend();
  qv::Routine KnockDownSequence(qv::Handle<qv::GameObject> inflictor);
  qv::Routine GroundHit();
  void ShowHitEffectAtPosition(qv::Vec3 pos);

  /// Raises OnUnitDestroy; for animation events.
  void DestroyUnit();
  /// A name drawn from enemyNamesList; empty without one.
  std::string GetRandomName();

  UNITSTATE linkEnemyState() const override { return enemyState; }
  std::string typeName() const override { return "EnemyActions"; }

 protected:
  float now() const;
  /// The physics step's share of gravity, added to the vertical velocity.
  float gravityStep() const;
  float verticalVelocity() const;
  qv::Transform* targetTransform() const;
  void setTrigger(std::string_view name);
  void setFloat(std::string_view name, float value);

 private:
  void singleAttack();
  void comboStep(std::vector<DamageObject>& list, int& counter, bool& comboFlag);
  void startAttack(DamageObject& e);
  /// Walks along moveDirection when nothing stops it; false when something does.
  bool walkIfClear(float speed, float movementSpeedSign);
  void takeHitReaction(const DamageObject& d);
};
