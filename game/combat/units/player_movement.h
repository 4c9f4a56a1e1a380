// The player's fighter on its feet and in the air: walking in two dimensions, turning toward the
// walking direction, jumping with air control and landing, kept out of walls and inside the
// camera's view. It moves the body only by velocity requests that the next physics step applies,
// and only in its movement states, so attacks, hits and knock-downs are never walked over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/units/unit_links.h"
#include "game/combat/units/unit_types.h"
#include "platform/engine.h"
#include "platform/math.h"

class UnitAnimator;
class UnitState;
namespace qv {
class Rigidbody;
class CapsuleCollider;
}  // namespace qv

class PlayerMovement : public qv::Component, public PlayerUnitLink {
 public:
  /// The animation bridge, found among the unit's children when unset.
  qv::Handle<UnitAnimator> animator;
  /// The unit's own, when unset.
  qv::Handle<qv::Rigidbody> rb;
  qv::Handle<UnitState> playerState;
  /// Sizes the ground and wall probes.
  qv::Handle<qv::CapsuleCollider> capsule;

  /// Ground speed along x and in depth, units/s.
  float walkSpeed = 3.0f;
  float ZSpeed = 1.5f;
  /// Upward speed given while leaving the ground.
  float JumpForce = 8.0f;
  bool AllowDepthJumping = false;
  float AirAcceleration = 3.0f;
  float AirMaxSpeed = 3.0f;
  /// Turning rates, radians/s, on the ground and in the air.
  float rotationSpeed = 15.0f;
  float jumpRotationSpeed = 30.0f;
  /// How far ahead of the unit the wall probe looks.
  float lookAheadDistance = 0.2f;
  /// The pause after landing before the unit is idle again.
  float landRecoveryTime = 0.1f;
  /// Ground and walls.
  std::uint32_t CollisionLayer = qv::Layers::bit(qv::Layers::Environment);
  /// Sounds at take-off and landing; empty for none.
  std::string jumpUpVoice;
  std::string jumpLandVoice;

  /// Facing; 0 until first set.
  DIRECTION currentDirection = static_cast<DIRECTION>(0);
  /// The last movement input.
  qv::Vec2 inputDirection;
  bool jumpInProgress = false;
  /// The result of the last ground probe.
  bool isGrounded = false;
  bool isDead = false;
  /// The requested velocity, applied in the next physics step taken in a movement state.
  qv::Vec3 fixedVelocity;
  bool updateVelocity = false;
  /// The main camera's view planes as of the last view test.
  qv::ViewPlanes frustrumPlanes{};
  /// The result of the last view test, refreshed every physics step.
  bool playerInCameraView = false;
  /// The states in which movement input is obeyed and velocity requests are applied.
  std::vector<UNITSTATE> MovementStates{UNITSTATE::IDLE, UNITSTATE::WALK, UNITSTATE::JUMPING, UNITSTATE::JUMPKICK,
                                        UNITSTATE::LAND};

  PlayerMovement();

  /// The player's state; IDLE without a state component.
  UNITSTATE playerCurrentState() const;

  // Input listeners
  void InputEvent(qv::Vec2 dir);
  void InputEventAction(INPUTACTION action);

  void SetVelocity(qv::Vec3 velocity);
  /// Turns gradually toward facing dir (only +1 or -1).
  void LookToDir(DIRECTION dir);
  /// currentDirection = dir, then turns as LookToDir.
  void SetDirection(DIRECTION dir);
  void updateDirection() { LookToDir(currentDirection); }
  DIRECTION getCurrentDirection() const { return currentDirection; }
  /// Ends a jump in progress: its routine and every other routine of this component stop.
  void CancelJump();
  /// The "Death" message: movement input is ignored from now on, and the unit stops.
  void Death();
  void setPlayerState(UNITSTATE state);

  // Probes
  bool IsGrounded();
  bool WallInFront() const;
  bool PlayerInsideCamViewArea();

  /// The jump, from take-off to the end of the landing pause.
  qv::Routine doJump();

  // PlayerUnitLink
  bool linkJumpInProgress() const override { return jumpInProgress; }
  UNITSTATE linkPlayerCurrentState() const override { return playerCurrentState(); }

  std::string typeName() const override { return "PlayerMovement"; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void fixedUpdate() override;

 private:
  bool inMovementState() const;
  /// The present vertical speed plus one physics step of gravity.
  float fall() const;
  void groundMovement(qv::Vec2 dir);
  void airMovement(qv::Vec2 dir);
};
