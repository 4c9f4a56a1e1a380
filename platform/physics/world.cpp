// The physics world: bodies built from components, the step, write-back and trigger entries.
#include <algorithm>
#include <exception>

#include "platform/physics/bullet_body.h"

namespace qv {

using detail::Body;
using detail::fromBt;
using detail::toBt;

namespace {

int filterBits(std::uint32_t bits) { return static_cast<int>(bits); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  layerMasks_.fill(Layers::Everything);
  impl_->world().setGravity(toBt(gravity_));
  // Static shapes keep their boxes; the world refreshes one when code moves it.
  impl_->world().setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
  // Never touches the engine: when an engine dies, its systems list is gone before its
  // resources, and this world lives in them.
  for (Collider* c : impl_->colliders) {
    c->world_ = nullptr;
    c->body_ = nullptr;
  }
  for (Rigidbody* rb : impl_->rigidbodies) {
    rb->world_ = nullptr;
    rb->body_ = nullptr;
  }
  for (auto& b : impl_->bodies)
    if (b->inWorld) impl_->world().removeCollisionObject(b->object.get());
}

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
  static constexpr std::string_view kName = "PhysicsWorld";
  if (auto world = engine.resources().find<PhysicsWorld>(kName)) return *world;
  std::shared_ptr<PhysicsWorld> world(new PhysicsWorld());
  engine.resources().add(std::string(kName), world);
  engine.addSystem(*world, SystemPriority::Physics);
  return *world;
}

size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }

void PhysicsWorld::setGravity(Vec3 g) {
  gravity_ = g;
  impl_->world().setGravity(toBt(g));
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a >= Layers::Count || b < 0 || b >= Layers::Count) {
    logError("Layer collision " + std::to_string(a) + "/" + std::to_string(b) + ": no such layer");
    return;
  }
  auto set = [&](int layer, int other) {
    if (collide)
      layerMasks_[static_cast<size_t>(layer)] |= Layers::bit(other);
    else
      layerMasks_[static_cast<size_t>(layer)] &= ~Layers::bit(other);
  };
  set(a, b);
  set(b, a);
  for (auto& body : impl_->bodies) body->layer = -1;  // new filters at the next sync
}

bool PhysicsWorld::layersCollide(int a, int b) const {
  if (a < 0 || a >= Layers::Count || b < 0 || b >= Layers::Count) return false;
  return (layerMasks_[static_cast<size_t>(a)] & Layers::bit(b)) != 0;
}

void PhysicsWorld::sceneUnloaded(Engine&) {
  impl_->touching.clear();
  if (!impl_->bodies.empty()) return;
  impl_->simulation = std::make_unique<Impl::Simulation>();
  impl_->world().setGravity(toBt(gravity_));
  impl_->world().setForceUpdateAllAabbs(false);
}

// ---------------------------------------------------------------------------------------------
// Joining and leaving

void PhysicsWorld::add(Collider& c) {
  if (c.world_) return;
  c.world_ = this;
  c.dirty_ = true;  // its object's bodies are rebuilt at the next sync
  impl_->colliders.push_back(&c);
}

void PhysicsWorld::remove(Collider& c) {
  if (c.world_ != this) return;
  if (c.body_ && c.body_->rigidbody) {
    // It shaped its object's rigid body: that body leaves too and comes back reshaped.
    Rigidbody* rb = c.body_->rigidbody;
    destroyBody(rb->body_);
    rb->dirty_ = true;
    c.body_ = nullptr;
  } else {
    destroyBody(c.body_);
  }
  std::erase(impl_->colliders, &c);
  std::erase_if(impl_->touching, [&](const auto& p) { return p.first == c.serial_ || p.second == c.serial_; });
  c.world_ = nullptr;
  c.dirty_ = false;
}

void PhysicsWorld::add(Rigidbody& rb) {
  if (rb.world_) return;
  rb.world_ = this;
  rb.dirty_ = true;
  impl_->rigidbodies.push_back(&rb);
}

void PhysicsWorld::remove(Rigidbody& rb) {
  if (rb.world_ != this) return;
  const Body* old = rb.body_;
  for (Collider* c : impl_->colliders)
    if (c->body_ && c->body_ == old) c->body_ = nullptr;
  destroyBody(rb.body_);
  std::erase(impl_->rigidbodies, &rb);
  rb.world_ = nullptr;
  rb.dirty_ = false;
  markGroupDirty(rb.gameObject());
}

void PhysicsWorld::markGroupDirty(const GameObject& owner) {
  for (Collider* c : impl_->colliders)
    if (&c->gameObject() == &owner) c->dirty_ = true;
  for (Rigidbody* rb : impl_->rigidbodies)
    if (&rb->gameObject() == &owner) rb->dirty_ = true;
}

void PhysicsWorld::destroyBody(Body*& body) {
  if (!body) return;
  if (body->inWorld) {
    if (btRigidBody* r = body->rigid())
      impl_->world().removeRigidBody(r);
    else
      impl_->world().removeCollisionObject(body->object.get());
  }
  std::erase_if(impl_->bodies, [&](const std::unique_ptr<Body>& b) { return b.get() == body; });
  body = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Building bodies

void PhysicsWorld::rebuild(GameObject& owner) {
  Impl& im = *impl_;
  std::vector<Collider*> parts;
  for (Collider* c : im.colliders)
    if (&c->gameObject() == &owner) parts.push_back(c);
  std::sort(parts.begin(), parts.end(), [](const Collider* a, const Collider* b) { return a->serial_ < b->serial_; });
  for (Collider* c : parts) {
    if (c->body_ && !c->body_->rigidbody) destroyBody(c->body_);
    c->body_ = nullptr;
    c->dirty_ = false;
  }
  Rigidbody* rb = nullptr;
  for (Rigidbody* r : im.rigidbodies)
    if (&r->gameObject() == &owner) {
      if (!rb) rb = r;  // a second Rigidbody on one object stays out of the simulation
      destroyBody(r->body_);
      r->dirty_ = false;
    }

  const Vec3 position = owner.transform().position();
  const Quat rotation = owner.transform().rotation();
  auto newBody = [&](Collider* collider) {
    auto body = std::make_unique<Body>();
    body->owner = &owner;
    body->collider = collider;
    body->syncedPosition = position;
    body->syncedRotation = rotation;
    body->layer = owner.layer();
    body->attached = rb;
    if (collider) {
      body->order = collider->serial_;
      body->colliderKey = detail::keyOf(*collider);
      body->shape = detail::makeShape(detail::scaledShape(body->colliderKey.shape, body->colliderKey.scale));
      body->offset = scale(body->colliderKey.scale, collider->center);
    }
    Body* raw = body.get();
    im.bodies.push_back(std::move(body));
    return raw;
  };
  const std::uint32_t layerBit = Layers::bit(owner.layer());
  const std::uint32_t layerMask = layerMasks_[static_cast<size_t>(owner.layer())];

  Collider* primary = nullptr;
  if (rb) {
    for (Collider* c : parts)
      if (!c->isTrigger) {
        primary = c;
        break;
      }
    Body* body = newBody(primary);
    body->rigidbody = rb;
    body->rigidbodyKey = detail::keyOf(*rb);
    const auto& key = body->rigidbodyKey;
    btCollisionShape* shape = body->shape ? body->shape.get() : &im.emptyShape;
    const float mass = key.kinematic ? 0.0f : std::max(key.mass, 1e-3f);
    btVector3 inertia(0, 0, 0);
    if (!key.kinematic && !key.freezeRotation && body->shape) body->shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = detail::shapePose(position, rotation, body->offset);
    if (primary) {
      info.m_friction = primary->friction;
      info.m_restitution = primary->bounciness;
    }
    auto r = std::make_unique<btRigidBody>(info);
    r->setUserPointer(body);
    if (key.kinematic) r->setCollisionFlags((r->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                            btCollisionObject::CF_KINEMATIC_OBJECT);
    if (key.freezeRotation) r->setAngularFactor(0);
    if (!key.useGravity) {
      r->setFlags(r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      r->setGravity(btVector3(0, 0, 0));
    }
    r->setLinearVelocity(toBt(rb->velocity_));
    r->setAngularVelocity(key.freezeRotation ? btVector3(0, 0, 0) : toBt(rb->angularVelocity_));
    // A shapeless body moves but meets nothing.
    im.world().addRigidBody(r.get(), primary ? filterBits(layerBit) : 0, primary ? filterBits(layerMask) : 0);
    r->setActivationState(DISABLE_DEACTIVATION);
    body->inWorld = true;
    body->object = std::move(r);
    rb->body_ = body;
    if (primary) primary->body_ = body;
  }

  for (Collider* c : parts) {
    if (c == primary) continue;
    Body* body = newBody(c);
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(body->shape.get());
    o->setWorldTransform(detail::shapePose(position, rotation, body->offset));
    o->setUserPointer(body);
    o->setFriction(c->friction);
    o->setRestitution(c->bounciness);
    if (c->isTrigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Asleep like Bullet's own static bodies, so that two of them never meet in the narrow phase.
    o->setActivationState(ISLAND_SLEEPING);
    // A trigger pairs with nothing in the simulation; its entries come from a query after the step.
    im.world().addCollisionObject(o.get(), filterBits(layerBit), c->isTrigger ? 0 : filterBits(layerMask));
    body->inWorld = true;
    body->object = std::move(o);
    c->body_ = body;
  }
}

// ---------------------------------------------------------------------------------------------
// Keeping Bullet in step with the scene

void PhysicsWorld::sync() {
  Impl& im = *impl_;
  std::vector<GameObject*>& rebuilds = im.rebuilds;
  rebuilds.clear();
  auto rebuildLater = [&](GameObject* o) {
    if (std::find(rebuilds.begin(), rebuilds.end(), o) == rebuilds.end()) rebuilds.push_back(o);
  };
  // Destroyed colliders and bodies leave at once; their onDisable comes only at the end of the frame.
  for (size_t i = im.colliders.size(); i-- > 0;) {
    Collider* c = im.colliders[i];
    if (c->destroyed())
      remove(*c);
    else if (c->dirty_)
      rebuildLater(&c->gameObject());
  }
  for (size_t i = im.rigidbodies.size(); i-- > 0;) {
    Rigidbody* rb = im.rigidbodies[i];
    if (rb->destroyed())
      remove(*rb);
    else if (rb->dirty_)
      rebuildLater(&rb->gameObject());
  }
  for (auto& body : im.bodies) {
    if ((body->collider && detail::keyOf(*body->collider) != body->colliderKey) ||
        (body->rigidbody && detail::keyOf(*body->rigidbody) != body->rigidbodyKey))
      rebuildLater(body->owner);
    else
      syncBody(*body);
  }
  for (GameObject* o : rebuilds) rebuild(*o);  // rebuilt bodies start at the current pose and layer
}

void PhysicsWorld::syncBody(Body& body) {
  Impl& im = *impl_;
  const GameObject& owner = *body.owner;
  const Vec3 position = detail::worldPosition(owner.transform());
  const Quat rotation = detail::worldRotation(owner.transform());
  btCollisionObject* o = body.object.get();
  if (position != body.syncedPosition || rotation != body.syncedRotation) {
    const btTransform pose = detail::shapePose(position, rotation, body.offset);
    o->setWorldTransform(pose);
    // A dynamic body teleports; a kinematic one keeps its last pose so that Bullet sees it move.
    if (body.dynamic()) body.rigid()->setInterpolationWorldTransform(pose);
    if (body.inWorld) im.world().updateSingleAabb(o);
    body.syncedPosition = position;
    body.syncedRotation = rotation;
  }
  if (owner.layer() != body.layer && body.inWorld) {
    body.layer = owner.layer();
    const int group = filterBits(Layers::bit(body.layer));
    const int mask = filterBits(layerMasks_[static_cast<size_t>(body.layer)]);
    if (btRigidBody* r = body.rigid()) {
      const bool shaped = body.collider != nullptr;
      im.world().removeRigidBody(r);
      im.world().addRigidBody(r, shaped ? group : 0, shaped ? mask : 0);
    } else {
      im.world().removeCollisionObject(o);
      im.world().addCollisionObject(o, group, body.trigger() ? 0 : mask);
    }
  }
}

void PhysicsWorld::writeBack() {
  for (auto& body : impl_->bodies) {
    if (!body->dynamic()) continue;
    const btRigidBody& r = *body->rigid();
    const btTransform& pose = r.getWorldTransform();  // the motion state would lag a step
    const Quat rotation = fromBt(pose.getRotation());
    Transform& t = body->owner->transform();
    t.setPosition(fromBt(pose.getOrigin()) - rotation * body->offset);
    if (!body->rigidbodyKey.freezeRotation) t.setRotation(rotation);
    body->syncedPosition = t.position();
    body->syncedRotation = t.rotation();
    body->rigidbody->velocity_ = fromBt(r.getLinearVelocity());
    body->rigidbody->angularVelocity_ = fromBt(r.getAngularVelocity());
  }
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::physicsStep(Engine&, double dt) {
  Impl& im = *impl_;
  sync();
  for (auto& body : im.bodies) {
    if (!body->dynamic()) continue;
    btRigidBody& r = *body->rigid();
    Rigidbody& rb = *body->rigidbody;
    r.setLinearVelocity(toBt(rb.velocity_));
    r.setAngularVelocity(body->rigidbodyKey.freezeRotation ? btVector3(0, 0, 0) : toBt(rb.angularVelocity_));
    if (rb.force_ != Vec3{}) r.applyCentralForce(toBt(rb.force_));
    rb.force_ = {};
  }
  const auto step = static_cast<btScalar>(dt);
  im.world().stepSimulation(step, 1, step);
  writeBack();
  for (auto& body : im.bodies)
    if (!body->rigidbody) syncBody(*body);  // colliders riding on a body that just moved
  findTriggerEntries();
}

// ---------------------------------------------------------------------------------------------
// Trigger entries

namespace {

/// Colliders that touch a trigger and may report with it.
struct TriggerContacts : btCollisionWorld::ContactResultCallback {
  TriggerContacts(const PhysicsWorld& world, const Body& trigger) : world(world), trigger(trigger) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Body* other = detail::bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!other || !other->collider || other->owner == trigger.owner || other->collider->destroyed()) return false;
    // Entries need something that moves: a rigid body on one side at least.
    if (!trigger.attached && !other->attached) return false;
    return world.layersCollide(trigger.owner->layer(), other->owner->layer());
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (cp.getDistance() > 0) return 0;  // a near miss
    const btCollisionObject* o = a->getCollisionObject() == trigger.object.get() ? b->getCollisionObject()
                                                                                 : a->getCollisionObject();
    if (Body* other = detail::bodyOf(o)) found.push_back(other->collider);
    return 0;
  }

  const PhysicsWorld& world;
  const Body& trigger;
  std::vector<Collider*> found;
};

}  // namespace

void PhysicsWorld::findTriggerEntries() {
  Impl& im = *impl_;
  struct Entry {
    std::pair<std::uint64_t, std::uint64_t> key;
    Collider* a;
    Collider* b;
  };
  std::vector<Entry> now;
  for (Collider* c : im.colliders) {
    Body* body = c->body_;
    if (!body || !body->trigger() || !body->inWorld) continue;
    TriggerContacts contacts(*this, *body);
    im.world().contactTest(body->object.get(), contacts);
    for (Collider* other : contacts.found) {
      if (c->serial_ < other->serial_)
        now.push_back({{c->serial_, other->serial_}, c, other});
      else
        now.push_back({{other->serial_, c->serial_}, other, c});
    }
  }
  std::sort(now.begin(), now.end(), [](const Entry& x, const Entry& y) { return x.key < y.key; });
  now.erase(std::unique(now.begin(), now.end(), [](const Entry& x, const Entry& y) { return x.key == y.key; }),
            now.end());

  std::vector<Entry> entered;
  for (const Entry& e : now)
    if (!std::binary_search(im.touching.begin(), im.touching.end(), e.key)) entered.push_back(e);
  im.touching.clear();
  for (const Entry& e : now) im.touching.push_back(e.key);

  // A hook may disable or destroy what a later entry names: those entries are dropped. Nothing
  // is freed before the end of the frame, so the pointers stay good.
  for (const Entry& e : entered) {
    auto live = [](const Collider* c) { return c->inWorld() && !c->destroyed(); };
    if (!live(e.a) || !live(e.b)) continue;
    e.a->engine().sendTriggerEnter(e.a->gameObject(), *e.b);
    if (!live(e.a) || !live(e.b)) continue;
    e.b->engine().sendTriggerEnter(e.b->gameObject(), *e.a);
  }
}

}  // namespace qv
