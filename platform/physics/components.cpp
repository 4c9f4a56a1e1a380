// Colliders and rigid bodies: their shapes, bounds and how they join and leave the world.
#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_body.h"
#include "platform/singleton.h"

namespace qv {
namespace detail {

namespace {
// Bullet shapes below this size misbehave; queries and colliders are never smaller.
constexpr float kMinSize = 1e-4f;
// Bullet's default rounding of convex shapes.
constexpr float kDefaultMargin = 0.04f;

Vec3 absolute(Vec3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }
float component(Vec3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }
}  // namespace

ScaledShape scaledShape(const Collider::Geometry& geometry, Vec3 scale) {
  const Vec3 s = absolute(scale);
  ScaledShape out;
  out.kind = geometry.kind;
  switch (geometry.kind) {
    case Collider::Shape::Box: {
      Vec3 half = qv::scale(absolute(geometry.size), s) * 0.5f;
      out.halfSize = {std::max(half.x, kMinSize), std::max(half.y, kMinSize), std::max(half.z, kMinSize)};
      break;
    }
    case Collider::Shape::Sphere:
      out.radius = std::max(std::abs(geometry.radius) * std::max({s.x, s.y, s.z}), kMinSize);
      break;
    case Collider::Shape::Capsule: {
      out.axis = std::clamp(geometry.axis, 0, 2);
      const float along = component(s, out.axis);
      const float across = std::max(component(s, (out.axis + 1) % 3), component(s, (out.axis + 2) % 3));
      out.radius = std::max(std::abs(geometry.radius) * across, kMinSize);
      out.halfSegment = std::max(0.0f, std::abs(geometry.height) * along * 0.5f - out.radius);
      break;
    }
  }
  return out;
}

void fitMargin(btBoxShape& box, Vec3 halfSize) {
  box.setMargin(std::min({kDefaultMargin, halfSize.x, halfSize.y, halfSize.z}));
}

std::unique_ptr<btCollisionShape> makeShape(const ScaledShape& s) {
  switch (s.kind) {
    case Collider::Shape::Box: {
      auto box = std::make_unique<btBoxShape>(toBt(s.halfSize));
      fitMargin(*box, s.halfSize);
      return box;
    }
    case Collider::Shape::Sphere:
      return std::make_unique<btSphereShape>(s.radius);
    case Collider::Shape::Capsule:
      // Bullet's capsule height is the part between the caps.
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, 2 * s.halfSegment);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, 2 * s.halfSegment);
      return std::make_unique<btCapsuleShape>(s.radius, 2 * s.halfSegment);
  }
  return nullptr;
}

ColliderKey keyOf(const Collider& c) {
  return {c.geometry(), c.center, worldScale(c.transform()), c.isTrigger, c.friction, c.bounciness};
}

RigidbodyKey keyOf(const Rigidbody& rb) { return {rb.mass, rb.isKinematic, rb.freezeRotation, rb.useGravity}; }

}  // namespace detail

namespace {
ProcessValue<std::uint64_t> nextColliderSerial{1};
}

// ---------------------------------------------------------------------------------------------
// Collider

Collider::Collider() : serial_(nextColliderSerial.get()++) {}

Collider::~Collider() {
  if (world_) world_->remove(*this);
}

void Collider::onEnable() { PhysicsWorld::of(engine()).add(*this); }

void Collider::onDisable() {
  if (world_) world_->remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  for (Rigidbody* rb : gameObject().getComponents<Rigidbody>())
    if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  const Transform& t = transform();
  const Vec3 scale = t.lossyScale();
  const Quat rot = t.rotation();
  const detail::ScaledShape s = detail::scaledShape(geometry(), scale);
  const Vec3 c = t.position() + rot * qv::scale(scale, center);
  const Vec3 ax = detail::absolute(rot * Vec3::right());
  const Vec3 ay = detail::absolute(rot * Vec3::up());
  const Vec3 az = detail::absolute(rot * Vec3::forward());
  switch (s.kind) {
    case Shape::Box:
      return {c, ax * s.halfSize.x + ay * s.halfSize.y + az * s.halfSize.z};
    case Shape::Sphere:
      return {c, Vec3::one() * s.radius};
    case Shape::Capsule: {
      const Vec3 along = s.axis == 0 ? ax : (s.axis == 1 ? ay : az);
      return {c, along * s.halfSegment + Vec3::one() * s.radius};
    }
  }
  return {c, {}};
}

// ---------------------------------------------------------------------------------------------
// Rigidbody

Rigidbody::~Rigidbody() {
  if (world_) world_->remove(*this);
}

void Rigidbody::onEnable() { PhysicsWorld::of(engine()).add(*this); }

void Rigidbody::onDisable() {
  if (world_) world_->remove(*this);
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
  const float m = std::max(mass, 1e-3f);
  switch (mode) {
    case ForceMode::Force:
      force_ += force;
      break;
    case ForceMode::Acceleration:
      force_ += force * m;
      break;
    case ForceMode::Impulse:
      velocity_ += force / m;
      break;
    case ForceMode::VelocityChange:
      velocity_ += force;
      break;
  }
}

}  // namespace qv
