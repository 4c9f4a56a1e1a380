#include "game/combat/units/player_movement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/combat/audio/global_audio_player.h"
#include "game/combat/units/input_manager.h"
#include "game/combat/units/main_camera.h"
#include "game/combat/units/unit_animator.h"
#include "game/combat/units/unit_state.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace {

/// The facing of a horizontal input: the rounded sign of -x (screen-right is world -x).
DIRECTION facingOfInput(float x) { return x > 0 ? DIRECTION::Right : DIRECTION::Left; }

}  // namespace

PlayerMovement::PlayerMovement() {
  bindMethod("Death", [this] { Death(); });
}

UNITSTATE PlayerMovement::playerCurrentState() const {
  return playerState ? playerState->currentState : UNITSTATE::IDLE;
}

void PlayerMovement::onEnable() {
  InputManager::onInputEvent.add([this](qv::Vec2 dir) { InputEvent(dir); }, this);
  InputManager::onCombatInputEvent.add([this](INPUTACTION action) { InputEventAction(action); }, this);
}

void PlayerMovement::onDisable() {
  InputManager::onInputEvent.removeAll(this);
  InputManager::onCombatInputEvent.removeAll(this);
}

void PlayerMovement::start() {
  qv::GameObject& self = gameObject();
  if (!animator) animator = self.getComponentInChildren<UnitAnimator>();
  if (!rb) rb = self.getComponent<qv::Rigidbody>();
  if (!playerState) playerState = self.getComponent<UnitState>();
  if (!capsule) capsule = self.getComponent<qv::CapsuleCollider>();
  // Only the first missing reference is reported.
  if (!animator)
    qv::logError("No animator found inside " + self.name());
  else if (!rb)
    qv::logError("No Rigidbody component found on " + self.name());
  else if (!playerState)
    qv::logError("No UnitState component found on " + self.name());
  else if (!capsule)
    qv::logError("No Capsule Collider found on " + self.name());
}

void PlayerMovement::fixedUpdate() {
  isGrounded = IsGrounded();
  if (UnitAnimator* a = animator.get()) {
    a->SetAnimatorBool("isGrounded", isGrounded);
    const float vy = rb ? rb->velocity().y : 0.0f;
    a->SetAnimatorBool("Falling", !isGrounded && vy < 0.1f && playerCurrentState() != UNITSTATE::KNOCKDOWN);
    a->SetDirection(currentDirection);
  }
  playerInCameraView = PlayerInsideCamViewArea();
  // A request made outside the movement states waits until the unit is back in one.
  if (updateVelocity && inMovementState()) {
    if (rb) rb->setVelocity(fixedVelocity);
    updateVelocity = false;
  }
}

bool PlayerMovement::inMovementState() const {
  if (!playerState) return false;
  return std::find(MovementStates.begin(), MovementStates.end(), playerState->currentState) != MovementStates.end();
}

float PlayerMovement::fall() const {
  const float vy = rb ? rb->velocity().y : 0.0f;
  return vy + qv::PhysicsWorld::of(engine()).gravity().y * static_cast<float>(engine().time().fixedDeltaTime());
}

void PlayerMovement::InputEvent(qv::Vec2 dir) {
  inputDirection = dir;
  if (!playerState || !inMovementState() || isDead) return;
  if (jumpInProgress)
    airMovement(dir);
  else
    groundMovement(dir);
}

void PlayerMovement::groundMovement(qv::Vec2 dir) {
  if (playerCurrentState() == UNITSTATE::LAND) return;  // the landing pause
  const bool inView = PlayerInsideCamViewArea();
  const bool moving = dir.x != 0 || dir.y != 0;
  qv::Vec3 request{0, fall(), 0};
  if (rb && moving && !WallInFront() && inView) {
    request = {-dir.x * walkSpeed, fall(), -dir.y * ZSpeed};
    setPlayerState(UNITSTATE::WALK);
  } else {
    setPlayerState(UNITSTATE::IDLE);
  }
  // Out of view, up and down pull the fighter back along the camera's line of sight.
  if (!inView && dir.y != 0) {
    if (auto camera = mainCameraPosition(engine())) {
      const qv::Vec3 own = transform().position();
      request = {(own.x - camera->x) * dir.y, fall(), (own.z - camera->z) * dir.y};
    }
  }
  SetVelocity(request);
  if (dir.x != 0) currentDirection = facingOfInput(dir.x);
  if (UnitAnimator* a = animator.get()) a->SetAnimatorFloat("MovementSpeed", rb ? rb->velocity().length() : 0.0f);
  LookToDir(currentDirection);
}

void PlayerMovement::airMovement(qv::Vec2 dir) {
  if (WallInFront() || !PlayerInsideCamViewArea()) {
    if (!updateVelocity) SetVelocity({0, fall(), 0});
    return;
  }
  LookToDir(dir.x != 0 ? facingOfInput(dir.x) : currentDirection);
  const float h = std::clamp(std::nearbyint(-dir.x), -1.0f, 1.0f);
  const float vx0 = rb ? rb->velocity().x : 0.0f;
  const float step = static_cast<float>(engine().time().fixedDeltaTime());
  const float vx = std::clamp(vx0 + AirMaxSpeed * h * step * AirAcceleration, -AirMaxSpeed, AirMaxSpeed);
  if (updateVelocity) return;
  SetVelocity(AllowDepthJumping ? qv::Vec3{vx, fall(), -dir.y * ZSpeed} : qv::Vec3{vx, fall(), 0});
}

void PlayerMovement::InputEventAction(INPUTACTION action) {
  if (action != INPUTACTION::JUMP || isDead || !inMovementState()) return;
  if (playerCurrentState() == UNITSTATE::JUMPING || !IsGrounded()) return;
  stopAllRoutines();
  startRoutine(doJump(), "doJump");
}

qv::Routine PlayerMovement::doJump() {
  jumpInProgress = true;
  setPlayerState(UNITSTATE::JUMPING);
  if (UnitAnimator* a = animator.get()) {
    a->SetAnimatorBool("JumpInProgress", true);
    a->SetAnimatorTrigger("JumpUp");
    a->ShowDustEffectJump();
  }
  if (!jumpUpVoice.empty()) GlobalAudioPlayer::PlaySFXAtPosition(jumpUpVoice, transform().position());
  co_await qv::nextPhysicsStep();

  // The take-off speed is given again until the ground probe loses contact.
  while (isGrounded) {
    SetVelocity(qv::Vec3::up() * JumpForce);
    co_await qv::nextPhysicsStep();
  }
  while (!isGrounded) co_await qv::nextPhysicsStep();

  setPlayerState(UNITSTATE::LAND);
  SetVelocity(qv::Vec3::zero());
  if (UnitAnimator* a = animator.get()) {
    a->SetAnimatorFloat("MovementSpeed", 0);
    a->SetAnimatorBool("JumpInProgress", false);
    a->SetAnimatorBool("JumpKickActive", false);
    a->ShowDustEffectLand();
  }
  GlobalAudioPlayer::PlaySFXAtPosition("FootStep", transform().position());
  if (!jumpLandVoice.empty()) GlobalAudioPlayer::PlaySFXAtPosition(jumpLandVoice, transform().position());
  jumpInProgress = false;

  // A hit on landing owns the state from then on.
  if (playerCurrentState() != UNITSTATE::LAND) co_return;
  co_await qv::waitSeconds(landRecoveryTime);
  if (playerCurrentState() == UNITSTATE::LAND) setPlayerState(UNITSTATE::IDLE);
}

void PlayerMovement::SetVelocity(qv::Vec3 velocity) {
  fixedVelocity = velocity;
  updateVelocity = true;
}

void PlayerMovement::LookToDir(DIRECTION dir) {
  const int d = toInt(dir);
  if (d != 1 && d != -1) return;
  // The fighter only ever yaws: turn the horizontal forward toward (0, 0, -d) by at most one
  // frame's worth of the turning rate.
  constexpr float pi = std::numbers::pi_v<float>;
  qv::Vec3 forward = transform().forward();
  forward.y = 0;
  const float current = forward.sqrLength() > 1e-12f ? std::atan2(forward.x, forward.z) : 0.0f;
  const float target = std::atan2(0.0f, -static_cast<float>(d));
  const float rate = isGrounded ? rotationSpeed : jumpRotationSpeed;
  const float maxStep = rate * static_cast<float>(engine().time().deltaTime());
  float diff = std::remainder(target - current, 2 * pi);
  if (diff <= -pi + 1e-6f) diff = pi;  // a half turn goes one fixed way round
  const float yaw = current + std::clamp(diff, -maxStep, maxStep);
  transform().setRotation(qv::Quat::lookRotation({std::sin(yaw), 0, std::cos(yaw)}));
  currentDirection = dir;
}

void PlayerMovement::SetDirection(DIRECTION dir) {
  currentDirection = dir;
  LookToDir(dir);
}

void PlayerMovement::CancelJump() {
  jumpInProgress = false;
  stopAllRoutines();
}

void PlayerMovement::Death() {
  isDead = true;
  SetVelocity(qv::Vec3::zero());
}

void PlayerMovement::setPlayerState(UNITSTATE state) {
  if (playerState)
    playerState->currentState = state;
  else
    qv::logDebug("no playerState found on this gameObject");
}

bool PlayerMovement::IsGrounded() {
  const qv::CapsuleCollider* c = capsule.get();
  if (!c) return isGrounded = false;
  const qv::Vec3 position = transform().position();
  isGrounded = qv::PhysicsWorld::of(engine()).checkCapsule(position + c->center,
                                                           position + qv::Vec3::up() * (c->radius - 0.1f), c->radius,
                                                           CollisionLayer);
  return isGrounded;
}

bool PlayerMovement::WallInFront() const {
  const qv::CapsuleCollider* c = capsule.get();
  if (!c) return false;
  const qv::Vec3 ahead = qv::Vec3{inputDirection.x, 0, inputDirection.y} * lookAheadDistance;
  const qv::Vec3 centre = transform().position() + qv::Vec3::up() * (c->radius + 0.1f) - ahead;
  for (const qv::Collider* hit : qv::PhysicsWorld::of(engine()).overlapSphere(centre, c->radius, CollisionLayer))
    if (qv::Layers::bit(hit->gameObject().layer()) & CollisionLayer) return true;
  return false;
}

bool PlayerMovement::PlayerInsideCamViewArea() {
  // The box sits one unit to the side the fighter faces: it stops short of the edge ahead.
  const float r = capsule ? capsule->radius : 0.0f;
  const qv::Bounds box{transform().position() + qv::Vec3::right() * toFloat(currentDirection),
                       qv::Vec3{r, r, r} * 0.5f};
  return boxInMainCameraView(engine(), box, frustrumPlanes);
}
