// Overlap tests and ray casts against the world, filtered by a layer mask.
#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_body.h"

namespace qv {

using detail::Body;
using detail::toBt;

namespace {

/// Which bodies a query looks at. Bullet's own filters are two-way and follow the layer table;
/// a query asks only about the target's layer.
struct QueryFilter {
  std::uint32_t mask;
  QueryTriggers triggers;

  bool accepts(const btBroadphaseProxy* proxy) const {
    const Body* b = detail::bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!b || !b->collider || b->collider->destroyed()) return false;
    if ((mask & Layers::bit(b->owner->layer())) == 0) return false;
    return triggers == QueryTriggers::Include || !b->trigger();
  }
};

bool creationOrder(const Body* a, const Body* b) {
  if (a->owner->id() != b->owner->id()) return a->owner->id() < b->owner->id();
  return a->order < b->order;
}

struct OverlapContacts : btCollisionWorld::ContactResultCallback {
  OverlapContacts(QueryFilter filter, const btCollisionObject* query) : filter(filter), query(query) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (cp.getDistance() > 0) return 0;  // Bullet also reports shapes that only come close
    const btCollisionObject* o = a->getCollisionObject() == query ? b->getCollisionObject() : a->getCollisionObject();
    if (Body* body = detail::bodyOf(o)) found.push_back(body);
    return 0;
  }

  QueryFilter filter;
  const btCollisionObject* query;
  std::vector<Body*> found;
};

struct ClosestHit : btCollisionWorld::ClosestRayResultCallback {
  ClosestHit(QueryFilter filter, const btVector3& from, const btVector3& to)
      : ClosestRayResultCallback(from, to), filter(filter) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
  QueryFilter filter;
};

struct AllHits : btCollisionWorld::AllHitsRayResultCallback {
  AllHits(QueryFilter filter, const btVector3& from, const btVector3& to)
      : AllHitsRayResultCallback(from, to), filter(filter) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
  QueryFilter filter;
};

/// The rotation that turns +y onto the unit vector `to`.
Quat fromUp(Vec3 to) {
  const float d = dot(Vec3::up(), to);
  if (d < -0.999999f) return Quat::axisAngle(Vec3::right(), 180);
  const Vec3 c = cross(Vec3::up(), to);
  return Quat{c.x, c.y, c.z, 1 + d}.normalized();
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// A ray's far end, or none for a ray that cannot hit anything.
std::optional<Vec3> rayEnd(Vec3 origin, Vec3 direction, float& maxDistance) {
  const Vec3 dir = direction.normalized();
  if (!finite(origin) || !finite(dir) || dir == Vec3{} || !(maxDistance > 0)) return std::nullopt;
  maxDistance = std::min(maxDistance, PhysicsWorld::kMaxRayDistance);
  return origin + dir * maxDistance;
}

std::vector<Collider*> runOverlap(btDiscreteDynamicsWorld& world, btCollisionShape& shape, const btTransform& pose,
                                  std::uint32_t mask, QueryTriggers triggers) {
  btCollisionObject query;
  query.setCollisionShape(&shape);
  query.setWorldTransform(pose);
  OverlapContacts contacts({mask, triggers}, &query);
  world.contactTest(&query, contacts);
  std::sort(contacts.found.begin(), contacts.found.end(), creationOrder);
  contacts.found.erase(std::unique(contacts.found.begin(), contacts.found.end()), contacts.found.end());
  std::vector<Collider*> out;
  out.reserve(contacts.found.size());
  for (Body* b : contacts.found) out.push_back(b->collider);
  return out;
}

}  // namespace

std::vector<Collider*> PhysicsWorld::overlapBox(Vec3 center, Vec3 halfExtents, Quat orientation, std::uint32_t mask,
                                                QueryTriggers triggers) {
  sync();
  const Vec3 h{std::max(std::abs(halfExtents.x), 1e-4f), std::max(std::abs(halfExtents.y), 1e-4f),
               std::max(std::abs(halfExtents.z), 1e-4f)};
  btBoxShape box(toBt(h));
  detail::fitMargin(box, h);
  return runOverlap(impl_->world(), box, btTransform(toBt(orientation.normalized()), toBt(center)), mask, triggers);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, std::uint32_t mask,
                                                   QueryTriggers triggers) {
  sync();
  btSphereShape sphere(std::max(std::abs(radius), 1e-4f));
  return runOverlap(impl_->world(), sphere, btTransform(btQuaternion::getIdentity(), toBt(center)), mask, triggers);
}

bool PhysicsWorld::checkCapsule(Vec3 p0, Vec3 p1, float radius, std::uint32_t mask, QueryTriggers triggers) {
  sync();
  const float r = std::max(std::abs(radius), 1e-4f);
  const Vec3 along = p1 - p0;
  const float length = along.length();
  const btTransform pose(toBt(length > 1e-6f ? fromUp(along / length) : Quat{}), toBt((p0 + p1) * 0.5f));
  btCapsuleShape capsule(r, length);
  return !runOverlap(impl_->world(), capsule, pose, mask, triggers).empty();
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t mask,
                                                QueryTriggers triggers) {
  const auto end = rayEnd(origin, direction, maxDistance);
  if (!end) return std::nullopt;
  sync();
  ClosestHit hit({mask, triggers}, toBt(origin), toBt(*end));
  impl_->world().rayTest(toBt(origin), toBt(*end), hit);
  const Body* body = detail::bodyOf(hit.m_collisionObject);
  if (!hit.hasHit() || !body) return std::nullopt;
  return RaycastHit{detail::fromBt(hit.m_hitPointWorld), detail::fromBt(hit.m_hitNormalWorld).normalized(),
                    hit.m_closestHitFraction * maxDistance, body->collider};
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t mask,
                                                 QueryTriggers triggers) {
  const auto end = rayEnd(origin, direction, maxDistance);
  if (!end) return {};
  sync();
  AllHits hits({mask, triggers}, toBt(origin), toBt(*end));
  impl_->world().rayTest(toBt(origin), toBt(*end), hits);
  struct Found {
    float fraction;
    const Body* body;
    RaycastHit hit;
  };
  std::vector<Found> found;
  for (int i = 0; i < hits.m_collisionObjects.size(); ++i) {
    const Body* body = detail::bodyOf(hits.m_collisionObjects[i]);
    if (!body) continue;
    const float f = hits.m_hitFractions[i];
    found.push_back({f, body,
                     {detail::fromBt(hits.m_hitPointWorld[i]), detail::fromBt(hits.m_hitNormalWorld[i]).normalized(),
                      f * maxDistance, body->collider}});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : creationOrder(a.body, b.body);
  });
  std::vector<RaycastHit> out;
  out.reserve(found.size());
  for (const Found& f : found) out.push_back(f.hit);
  return out;
}

}  // namespace qv
