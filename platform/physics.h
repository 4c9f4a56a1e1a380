// Rigid bodies, colliders, triggers and physics queries, filtered by layers. Boxes (Bounds) and
// the view planes of a camera are in platform/math.h.
//
// Each engine has one PhysicsWorld (PhysicsWorld::of), made on first use and stepped once per
// engine physics step, after the physics-step hooks: velocities written during a frame are
// applied in the next step, and positions are written back to the transforms after it. Code
// may move any object's transform at any time: the world picks the move up before the next step
// or query (a teleport for a dynamic body, the path of a kinematic one, a new place for a
// static collider).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace qv {

class PhysicsWorld;
class Rigidbody;

namespace detail {
struct Body;
}

// ---------------------------------------------------------------------------------------------
// Colliders

/// Whether a query reports trigger colliders.
enum class QueryTriggers { Include, Ignore };

/// A collision shape on a scene object. Without a Rigidbody on the same object it is static;
/// code may still move it. The object's layer is its collision layer. Its fields may change at
/// any time: the world reshapes it before the next step or query.
///
/// Friction defaults to 0: the bodies of this game are moved by velocities written every step,
/// which friction against the floor would eat into; set it on colliders that should grip.
/// Friction and bounciness of two touching colliders multiply.
class Collider : public Component {
 public:
  ~Collider() override;

  /// The shape's centre in the object's local space.
  Vec3 center;
  /// A trigger reports entries (onTriggerEnter) and never pushes or stops anything.
  bool isTrigger = false;
  float friction = 0;
  float bounciness = 0;

  /// The shape's world box, from the object's transform now (also while it is disabled).
  Bounds bounds() const;
  /// The enabled Rigidbody on the same object (not on a parent), or none.
  Rigidbody* attachedRigidbody() const;
  /// True while the collider takes part in the world (enabled on an active object).
  bool inWorld() const { return world_ != nullptr; }

  enum class Shape { Box, Sphere, Capsule };
  /// What the collider describes, for the world: the kind, its sizes in local units.
  struct Geometry {
    Shape kind = Shape::Box;
    Vec3 size;         // box: full size
    float radius = 0;  // sphere, capsule
    float height = 0;  // capsule: total height, end caps included
    int axis = 1;      // capsule: 0 x, 1 y, 2 z
    bool operator==(const Geometry&) const = default;
  };
  virtual Geometry geometry() const = 0;

 protected:
  Collider();
  void onEnable() final;
  void onDisable() final;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;  // set while registered
  detail::Body* body_ = nullptr;   // its own Bullet body, or the Rigidbody's it gives its shape to
  bool dirty_ = false;
  std::uint64_t serial_;  // creation order, for stable query results
};

/// A box of `size` (full edge lengths, local units) around `center`.
class BoxCollider : public Collider {
 public:
  Vec3 size = Vec3::one();
  Geometry geometry() const override { return {Shape::Box, size, 0, 0, 1}; }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  Geometry geometry() const override { return {Shape::Sphere, {}, radius, 0, 1}; }
};

/// A capsule along local axis `direction` (0 x, 1 y, 2 z); `height` is the total length from cap
/// to cap. A height below two radii makes it a sphere.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  Geometry geometry() const override { return {Shape::Capsule, {}, radius, height, direction}; }
};

// ---------------------------------------------------------------------------------------------
// Rigid bodies

enum class ForceMode {
  Force,          // newtons over the next step
  Acceleration,   // over the next step, whatever the mass
  Impulse,        // newton-seconds, now
  VelocityChange  // now, whatever the mass
};

/// Makes its object a simulated body, shaped by the first enabled solid collider on the same
/// object. Further colliders on the object, and triggers, follow the object without taking part
/// in its motion. Without a solid collider the body still moves by its velocity and gravity but
/// touches nothing.
class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float mass = 1;
  bool useGravity = true;
  /// Moved only by code through its transform; pushes dynamic bodies, is pushed by nothing.
  bool isKinematic = false;
  /// The simulation never turns it; code still can.
  bool freezeRotation = false;

  /// The velocity after the last step, or the one written since; a kinematic body ignores it.
  Vec3 velocity() const { return velocity_; }
  /// Applied in the next physics step.
  void setVelocity(Vec3 v) { velocity_ = v; }
  /// Radians per second about each world axis.
  Vec3 angularVelocity() const { return angularVelocity_; }
  void setAngularVelocity(Vec3 w) { angularVelocity_ = w; }
  /// Forces and accelerations act during the next step; impulses and velocity changes at once.
  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);

 protected:
  void onEnable() final;
  void onDisable() final;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  detail::Body* body_ = nullptr;
  bool dirty_ = false;
  Vec3 velocity_;
  Vec3 angularVelocity_;
  Vec3 force_;  // newtons for the next step
};

// ---------------------------------------------------------------------------------------------
// The world

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
};

/// The physics of one engine: gravity, the layer collision table, the step, trigger entries and
/// the queries.
///
/// Trigger entries: after each step, every trigger collider that newly touches another collider
/// (not on its own object) is an entry, when a Rigidbody is on at least one of the two objects
/// and the layer table lets their layers collide. Each entry calls onTriggerEnter(other) on the
/// enabled components of both objects, first on the object of the earlier-made collider; a pair
/// reports again only after it has come apart (or one side left the world). Entries naming an
/// object that an earlier hook destroyed or deactivated are dropped.
///
/// Query results come in creation order of their objects, then of the colliders on one object
/// (raycastAll: nearest first, ties in that order). Queries include triggers unless told
/// otherwise; they skip colliders of destroyed objects at once. Shapes that only come within a
/// hair of each other do not count as overlapping. A ray that starts inside a shape does not
/// hit that shape.
class PhysicsWorld : public EngineSystem {
 public:
  /// Rays are cut to this length, so that a "maximum distance" of infinity stays precise.
  static constexpr float kMaxRayDistance = 10000.0f;

  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world of an engine, made and added to its systems on first use. It lives as long as
  /// the engine's resources.
  static PhysicsWorld& of(Engine& engine);

  /// (0, −9.81, 0) unless set.
  Vec3 gravity() const { return gravity_; }
  void setGravity(Vec3 g);

  /// Whether bodies on two layers collide and triggers on them report each other (all pairs do
  /// unless set). Queries take their own mask and ignore this table.
  void setLayerCollision(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;

  /// Colliders on `mask` layers that overlap the box.
  std::vector<Collider*> overlapBox(Vec3 center, Vec3 halfExtents, Quat orientation = {},
                                    std::uint32_t mask = Layers::Everything,
                                    QueryTriggers triggers = QueryTriggers::Include);
  /// Colliders on `mask` layers that overlap the sphere.
  std::vector<Collider*> overlapSphere(Vec3 center, float radius, std::uint32_t mask = Layers::Everything,
                                       QueryTriggers triggers = QueryTriggers::Include);
  /// True when a collider on `mask` layers overlaps the capsule around the segment p0–p1.
  bool checkCapsule(Vec3 p0, Vec3 p1, float radius, std::uint32_t mask = Layers::Everything,
                    QueryTriggers triggers = QueryTriggers::Include);
  /// The nearest hit along the ray within maxDistance.
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = kMaxRayDistance,
                                    std::uint32_t mask = Layers::Everything,
                                    QueryTriggers triggers = QueryTriggers::Include);
  /// Every collider the ray meets (one hit each), nearest first.
  std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kMaxRayDistance,
                                     std::uint32_t mask = Layers::Everything,
                                     QueryTriggers triggers = QueryTriggers::Include);

  /// One simulation step of dt, then trigger entries.
  void physicsStep(Engine& engine, double dt) override;
  void sceneUnloaded(Engine& engine) override;

  /// Colliders taking part now (tests, benchmarks).
  size_t colliderCount() const;

 private:
  struct Impl;
  PhysicsWorld();

  friend class Collider;
  friend class Rigidbody;
  void add(Collider& c);
  void remove(Collider& c);
  void add(Rigidbody& rb);
  void remove(Rigidbody& rb);
  void markGroupDirty(const GameObject& owner);
  void sync();
  void rebuild(GameObject& owner);
  void destroyBody(detail::Body*& body);
  void syncBody(detail::Body& body);
  void writeBack();
  void findTriggerEntries();

  Vec3 gravity_{0, -9.81f, 0};
  std::array<std::uint32_t, Layers::Count> layerMasks_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qv
