#include <algorithm>

#include "platform/engine.h"

namespace qv {

Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty() && t) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t == this ? nullptr : t);
}

void Transform::setParent(Transform* parent, bool keepWorld) {
  if (parent == parent_ || parent == this) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  const bool wasActive = owner_->activeInHierarchy();
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    setPosition(worldPos);
    setRotation(worldRot);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
    localScale = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                  ps.z != 0 ? worldScale.z / ps.z : 0};
  }
  // Activity in the hierarchy may have changed: the enable or disable hooks follow it.
  owner_->engine().parentChanged(*owner_, wasActive);
}

Vec3 Transform::position() const { return parent_ ? parent_->transformPoint(localPosition) : localPosition; }

void Transform::setPosition(Vec3 world) {
  localPosition = parent_ ? parent_->inverseTransformPoint(world) : world;
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

void Transform::setRotation(Quat world) {
  localRotation = parent_ ? (parent_->rotation().inverse() * world).normalized() : world;
}

Vec3 Transform::lossyScale() const { return parent_ ? scale(parent_->lossyScale(), localScale) : localScale; }

Vec3 Transform::transformPoint(Vec3 local) const {
  Vec3 p = localRotation * scale(localScale, local) + localPosition;
  return parent_ ? parent_->transformPoint(p) : p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
  p = localRotation.inverse() * (p - localPosition);
  return {localScale.x != 0 ? p.x / localScale.x : 0, localScale.y != 0 ? p.y / localScale.y : 0,
          localScale.z != 0 ? p.z / localScale.z : 0};
}

void Transform::lookAt(Vec3 worldTarget) {
  Vec3 dir = worldTarget - position();
  if (dir.sqrLength() > 0) setRotation(Quat::lookRotation(dir));
}

}  // namespace qv
