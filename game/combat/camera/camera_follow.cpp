#include "game/combat/camera/camera_follow.h"

#include <algorithm>

#include "platform/physics.h"

namespace {

/// value below lo gives lo, else above hi gives hi: defined also when the limits cross.
float clampBetween(float value, float lo, float hi) {
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

float glide(float from, float to, float rate, float dt) { return qv::lerp(from, to, qv::clamp01(rate * dt)); }

}  // namespace

void CameraFollow::SetPlayerAsTarget() {
  if (qv::GameObject* player = engine().findWithTag("Player")) target = &player->transform();
}

qv::Quat CameraFollow::viewRotation(float angle) { return qv::Quat{0, 180, angle, 0}.normalized(); }

void CameraFollow::start() {
  if (!target) SetPlayerAsTarget();
  qv::Transform* t = target.get();
  if (!t) return;
  const qv::Vec3 p = t->position();
  appliedOffset_ = {};
  transform().setPosition({p.x, p.y - heightOffset, p.z + distanceToTarget});
}

void CameraFollow::update() {
  qv::Transform* t = target.get();
  if (!t) return;
  const float dt = static_cast<float>(engine().time().deltaTime());
  const qv::Vec3 p = t->position();
  const qv::Vec3 from = transform().position() - appliedOffset_;
  float x = glide(from.x, p.x, DampX, dt);
  const float y = glide(from.y, p.y - heightOffset, DampY, dt);
  const float z = FollowZAxis ? glide(from.z, p.z + distanceToTarget, DampZ, dt) : distanceToTarget;

  qv::BoxCollider* area = CurrentAreaCollider.get();
  if (!area) UseWaveAreaCollider = false;
  if (area && UseWaveAreaCollider)
    x = clampBetween(x, area->transform().position().x + AreaColliderViewOffset, MinLeft);
  else
    x = clampBetween(x, MaxRight, MinLeft);

  appliedOffset_ = AdditionalOffset;
  transform().setPosition(qv::Vec3{x, y, z} + AdditionalOffset);
  transform().setRotation(viewRotation(viewAngle));
}
