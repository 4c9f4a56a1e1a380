// The push-back of UnitAnimator: the one part of it that drives the unit's rigid body.
#include "game/combat/units/math_utilities.h"
#include "game/combat/units/unit_animator.h"
#include "platform/physics.h"

qv::Routine UnitAnimator::AddForceCoroutine(float force) {
  // The facing is read once: a unit that turns during the push keeps its first direction.
  const float d = toFloat(currentDirection);
  constexpr float speed = 8;
  float t = 0;
  while (t < 1) {
    co_await qv::nextPhysicsStep();
    // Looked up each step: the body may be removed while the push runs.
    qv::Rigidbody* body = unit().getComponent<qv::Rigidbody>();
    if (!body) co_return;
    const float k = qv::lerp(force, body->velocity().y, MathUtilities::Sinerp(0, 1, t));
    body->setVelocity({d * k, 0, 0});
    t += static_cast<float>(engine().time().fixedDeltaTime()) * speed;
    co_await qv::nextFrame();
  }
}
