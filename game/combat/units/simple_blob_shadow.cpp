#include "game/combat/units/simple_blob_shadow.h"

#include <algorithm>
#include <cmath>

#include "game/combat/units/renderer_lookup.h"
#include "platform/physics.h"

namespace {

/// The shortest turn that takes `from` onto `to` (both unit vectors).
qv::Quat fromToRotation(qv::Vec3 from, qv::Vec3 to) {
  const float c = std::clamp(qv::dot(from, to), -1.0f, 1.0f);
  const qv::Vec3 axis = qv::cross(from, to);
  if (axis.length() < 1e-6f) return c > 0 ? qv::Quat{} : qv::Quat::axisAngle(qv::Vec3::right(), 180);
  return qv::Quat::axisAngle(axis, std::acos(c) * 180.0f / 3.14159265f);
}

}  // namespace

void SimpleBlobShadow::start() { mesh_ = findMeshRenderer(gameObject()); }

void SimpleBlobShadow::update() {
  if (!FollowBone) return;
  const qv::Vec3 bone = FollowBone->position();
  auto hit = qv::PhysicsWorld::of(engine()).raycast(bone, qv::Vec3::down(), rayDist, GroundLayerMask,
                                                    qv::QueryTriggers::Ignore);
  if (!hit) {
    if (mesh_) mesh_->setEnabled(false);
    return;
  }
  if (mesh_) mesh_->setEnabled(true);
  transform().setPosition(hit->point + qv::Vec3::up() * Yoffset);
  const float size = DistanceScale != 0 ? BlobShadowSize + (bone.y - hit->point.y) / DistanceScale : BlobShadowSize;
  transform().localScale = {size, size, size};
  if (followTerrainRotation) transform().setRotation(fromToRotation(qv::Vec3::up(), hit->normal.normalized()));
}
