// The Bullet side of the physics world; only the files of this folder see it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/physics.h"

namespace qv::detail {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat fromBt(const btQuaternion& q) { return Quat{q.x(), q.y(), q.z(), q.w()}.normalized(); }

// Most physics objects are roots: read their transforms without the walk up the parents.
inline Vec3 worldPosition(const Transform& t) { return t.parent() ? t.position() : t.localPosition; }
inline Quat worldRotation(const Transform& t) { return t.parent() ? t.rotation() : t.localRotation; }
inline Vec3 worldScale(const Transform& t) { return t.parent() ? t.lossyScale() : t.localScale; }

/// The pose of a shape whose centre sits `offset` (object axes, scaled) from the object's origin.
inline btTransform shapePose(Vec3 position, Quat rotation, Vec3 offset) {
  return btTransform(toBt(rotation), toBt(position + rotation * offset));
}

/// A collider's sizes with the object's scale applied: what the Bullet shape and bounds use.
struct ScaledShape {
  Collider::Shape kind = Collider::Shape::Box;
  Vec3 halfSize;            // box
  float radius = 0;         // sphere, capsule
  float halfSegment = 0;    // capsule: half the distance between the cap centres
  int axis = 1;             // capsule
};
ScaledShape scaledShape(const Collider::Geometry& geometry, Vec3 scale);
std::unique_ptr<btCollisionShape> makeShape(const ScaledShape& s);
/// Keeps a box's rounding margin within its smallest half size.
void fitMargin(btBoxShape& box, Vec3 halfSize);

/// What a collider's part of a body was built from; a difference calls for a rebuild.
struct ColliderKey {
  Collider::Geometry shape;
  Vec3 center;
  Vec3 scale;
  bool trigger = false;
  float friction = 0;
  float bounciness = 0;
  bool operator==(const ColliderKey&) const = default;
};
ColliderKey keyOf(const Collider& c);

struct RigidbodyKey {
  float mass = 0;
  bool kinematic = false;
  bool freezeRotation = false;
  bool useGravity = false;
  bool operator==(const RigidbodyKey&) const = default;
};
RigidbodyKey keyOf(const Rigidbody& rb);

/// One Bullet collision object: a collider's own, or a Rigidbody's (shaped by the first solid
/// collider of its object, or by nothing).
struct Body {
  GameObject* owner = nullptr;
  Collider* collider = nullptr;    // whose shape it carries; none for a shapeless rigid body
  Rigidbody* rigidbody = nullptr;  // set on a Rigidbody's own body
  Rigidbody* attached = nullptr;   // the Rigidbody of its object when it was built
  std::uint64_t order = 0;         // the collider's creation order
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody when `rigidbody` is set
  Vec3 offset;                                // shape centre from the origin, scaled, object axes
  Vec3 syncedPosition;                        // the object's pose as last pushed or written back
  Quat syncedRotation;
  int layer = -1;  // the layer its filter was made for; -1 asks for a new filter
  ColliderKey colliderKey;
  RigidbodyKey rigidbodyKey;
  bool inWorld = false;

  btRigidBody* rigid() const { return rigidbody ? static_cast<btRigidBody*>(object.get()) : nullptr; }
  bool trigger() const { return collider && colliderKey.trigger; }
  bool dynamic() const { return rigidbody && !rigidbodyKey.kinematic; }
};

inline Body* bodyOf(const btCollisionObject* o) { return o ? static_cast<Body*>(o->getUserPointer()) : nullptr; }

}  // namespace qv::detail

namespace qv {

struct PhysicsWorld::Impl {
  /// Bullet's default pools hold 4096 contact manifolds and as many collision algorithms, made
  /// and written through up front (about 4 MB resident). An arena has two fighters and a few
  /// props; past its pool Bullet takes memory from the heap, so a small pool limits nothing.
  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }

  // Bodies go after the Bullet world is gone: its destructor still looks at their objects.
  std::vector<std::unique_ptr<detail::Body>> bodies;
  /// Bullet's world with its parts. It is made again when a scene has gone and left no body
  /// behind, so that every scene steps the same way whatever ran before it (the broadphase's
  /// pair cache orders contacts by the ids it has handed out).
  struct Simulation {
    btDefaultCollisionConfiguration configuration{poolSizes()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  };
  std::unique_ptr<Simulation> simulation = std::make_unique<Simulation>();
  btDiscreteDynamicsWorld& world() { return simulation->world; }
  btEmptyShape emptyShape;
  std::vector<Collider*> colliders;     // taking part, in the order they joined
  std::vector<Rigidbody*> rigidbodies;  // likewise
  std::vector<std::pair<std::uint64_t, std::uint64_t>> touching;  // trigger pairs, sorted
  std::vector<GameObject*> rebuilds;                               // scratch of sync()
};

}  // namespace qv
