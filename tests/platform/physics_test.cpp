/*
 * Checks the physics layer over Bullet: how bodies move, what queries find, when triggers fire and
 * which boxes a camera sees. The fixture builds simple boxes, balls and capsules and advances the
 * engine by physics steps rather than frames, so expected positions can be worked out from the
 * step length. Queries see changes made in code at once, while movement and trigger entries need a
 * step. Small components log trigger entries or write velocities from inside the engine's own
 * hooks.
 */
#include "platform/physics.h"

#include <gmock/gmock.h>

#include <functional>

#include "support/engine_fixture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The expected positions are worked out from these two, so they have to match the engine's physics
// step and gravity.
constexpr float kStep = 0.02f;
constexpr float kGravity = 9.81f;

/// Notes every trigger entry as "receiver<other".
class EntryLog : public Component {
 public:
  // Keeps a reference, so the list has to outlive the component. Several components can share one
  // list, which then also shows the order of their calls.
  explicit EntryLog(std::vector<std::string>& log) : log_(log) {}
  void onTriggerEnter(Collider& other) override { log_.push_back(name() + "<" + other.name()); }

 private:
  std::vector<std::string>& log_;
};

/// Writes a velocity to its body every physics step or every frame.
class Driver : public Component {
 public:
  Vec3 velocity;
  bool everyFrame = false;
  bool keepFall = true;  // keep the vertical speed the simulation gave

 protected:
  // Runs once per physics step, whereas update runs once per frame. The two rates differ, so a
  // velocity written in one place can reach the simulation a step later than in the other.
  void fixedUpdate() override {
    if (!everyFrame) drive();
  }
  void update() override {
    if (everyFrame) drive();
  }

 private:
  void drive() {
    // Needs a body on the same object; the result is used without a check.
    auto* rb = gameObject().getComponent<Rigidbody>();
    Vec3 v = velocity;
    // Writing zero here each time would cancel gravity, and the body would never settle on the
    // floor.
    if (keepFall) v.y = rb->velocity().y;
    rb->setVelocity(v);
  }
};

class PhysicsTest : public EngineTest {
 protected:
  PhysicsWorld& world() { return PhysicsWorld::of(engine); }

  /// Runs frames until n more physics steps have run.
  void steps(int n) {
    // Counts steps, because a frame need not contain one. The loop ends with the frame in which
    // the target is reached.
    const auto target = engine.time().physicsStepCount() + n;
    while (engine.time().physicsStepCount() < target) engine.tick();
  }

  // The position is the centre and the size is the full edge length, so a size of 2 puts the faces
  // 1 away from the centre. Without a body the box stays static.
  GameObject& box(const std::string& name, Vec3 position, Vec3 size, int layer = Layers::Environment) {
    auto& o = engine.createObject(name);
    o.transform().localPosition = position;
    o.setLayer(layer);
    o.addComponent<BoxCollider>().size = size;
    return o;
  }

  /// A 20 × 1 × 20 floor whose top is at y = 0.
  GameObject& floor() { return box("floor", {0, -0.5f, 0}, {20, 1, 20}); }

  /// A fighter-like capsule, 1.8 tall with its origin at the feet, that the simulation never turns.
  GameObject& fighter(const std::string& name, Vec3 feet, int layer = Layers::Player) {
    auto& o = engine.createObject(name);
    o.transform().localPosition = feet;
    o.setLayer(layer);
    auto& c = o.addComponent<CapsuleCollider>();
    c.radius = 0.3f;
    c.height = 1.8f;
    // Half the height, which puts the bottom of the capsule at the object's origin.
    c.center = {0, 0.9f, 0};
    o.addComponent<Rigidbody>().freezeRotation = true;
    return o;
  }

  // Has no body of its own: it stays static until a test adds one.
  GameObject& ball(const std::string& name, Vec3 position, float radius, int layer = Layers::Default) {
    auto& o = engine.createObject(name);
    o.transform().localPosition = position;
    o.setLayer(layer);
    o.addComponent<SphereCollider>().radius = radius;
    return o;
  }

  // Keeps the order of the results, so the tests check the order as well as the contents.
  static std::vector<std::string> names(const std::vector<Collider*>& found) {
    std::vector<std::string> out;
    for (Collider* c : found) out.push_back(c->name());
    return out;
  }
};

// ---------------------------------------------------------------------------------------------
// Simulation

TEST_F(PhysicsTest, CapsuleFallsOneBulletStepPerEngineStepThenLandsAndRests) {
  floor();
  auto& f = fighter("unit", {0, 3, 0});
  auto& rb = *f.getComponent<Rigidbody>();

  // Free fall from rest, semi-implicit Euler at 0.02 s: after n steps the drop is g·dt²·n(n+1)/2.
  steps(10);
  // With n = 10 the sum is 55, a drop of about 0.216 m. Two Bullet steps per engine step would
  // give 210 instead of 55, about 0.82 m, far outside the tolerance.
  EXPECT_NEAR(f.transform().position().y, 3 - kGravity * kStep * kStep * 55, 1e-3);
  EXPECT_NEAR(rb.velocity().y, -kGravity * kStep * 10, 1e-3);

  // A fall of 3 m takes about 0.8 s, or 40 steps, so 140 more leave plenty of time to come to
  // rest.
  steps(140);
  EXPECT_NEAR(f.transform().position().y, 0, 0.03);
  EXPECT_LT(rb.velocity().length(), 0.05);
  // The capsule may settle slightly off zero, so later drift is measured from where it actually
  // lies.
  const float rest = f.transform().position().y;
  steps(100);
  EXPECT_NEAR(f.transform().position().y, rest, 0.005);
  EXPECT_NEAR(f.transform().position().x, 0, 1e-4);
  // Compared exactly: with rotation frozen, not even a landing may turn the body a little.
  EXPECT_EQ(f.transform().rotation(), Quat{});
}

TEST_F(PhysicsTest, VelocityWrittenDuringTheFrameMovesAtThatSpeedOnTheFloor) {
  for (bool everyFrame : {false, true}) {
    SCOPED_TRACE(everyFrame ? "written every frame" : "written every physics step");
    floor();
    auto& f = fighter("walker", {0, 0.02f, 0});
    steps(30);
    const Vec3 start = f.transform().position();
    auto& d = f.addComponent<Driver>();
    d.velocity = {2, 0, -1};
    d.everyFrame = everyFrame;
    steps(1);  // the first write lands in this step or the next frame
    const Vec3 from = f.transform().position();
    steps(50);
    const Vec3 moved = f.transform().position() - from;
    // 50 steps are one second, so 2 m/s gives 2 m. One step covers 0.04 m here and 0.02 m along z,
    // and each tolerance is just above that.
    EXPECT_NEAR(moved.x, 2.0f, 0.045f);  // one step either way for the frame-written case
    EXPECT_NEAR(moved.z, -1.0f, 0.025f);
    EXPECT_NEAR(f.transform().position().y, start.y, 0.01);  // neither sinks nor hops
    engine.destroy(f);
    engine.destroy(*engine.find("floor"));
    // Destroyed objects leave the world at the end of a frame. Without this one, the second pass
    // would start with the first pass's floor and walker still there.
    frames(1);
  }
}

TEST_F(PhysicsTest, BodyOptionsGravityKinematicAndTeleport) {
  auto& floating = ball("floating", {0, 5, 0}, 0.5f);
  auto& frb = floating.addComponent<Rigidbody>();
  frb.useGravity = false;
  frb.setVelocity({1, 0, 0});

  auto& lift = ball("lift", {10, 5, 0}, 0.5f);
  lift.addComponent<Rigidbody>().isKinematic = true;

  auto& thrown = ball("thrown", {20, 5, 0}, 0.5f);
  thrown.addComponent<Rigidbody>();

  steps(50);
  EXPECT_NEAR(floating.transform().position().x, 1.0f, 1e-3);
  EXPECT_NEAR(floating.transform().position().y, 5.0f, 1e-4);
  // Compared exactly, because neither gravity nor the simulation may move a kinematic body.
  EXPECT_EQ(lift.transform().position(), Vec3(10, 5, 0));

  // Code moves the kinematic body and teleports the dynamic one: both are found where code put them.
  lift.transform().localPosition = {10, 0, 0};
  thrown.transform().localPosition = {20, 40, 0};
  // No step has run since the positions were written, so the query itself has to take them over
  // first.
  EXPECT_THAT(names(world().overlapSphere({10, 0, 0}, 0.1f)), ElementsAre("lift"));
  EXPECT_THAT(names(world().overlapSphere({20, 40, 0}, 0.1f)), ElementsAre("thrown"));
  // A teleport keeps the speed. The next step adds gravity to it before moving, so after 50 steps
  // of falling at about -9.81 m/s the ball drops some 0.2 m from its new height.
  const float vy = thrown.getComponent<Rigidbody>()->velocity().y;
  steps(1);
  EXPECT_NEAR(thrown.transform().position().y, 40 + (vy - kGravity * kStep) * kStep, 1e-3);
}

TEST_F(PhysicsTest, ColliderTurnedTriggerOrFloorDestroyedLetsTheBodyFall) {
  for (bool destroyFloor : {false, true}) {
    SCOPED_TRACE(destroyFloor ? "floor destroyed" : "collider made a trigger");
    auto& fl = floor();
    auto& f = fighter("unit", {0, 0.02f, 0});
    steps(30);
    // The body has to be at rest first: the point is that one lying still starts to fall again
    // when its support goes.
    ASSERT_NEAR(f.transform().position().y, 0, 0.03);
    if (destroyFloor)
      engine.destroy(fl);
    else
      f.getComponent<CapsuleCollider>()->isTrigger = true;
    steps(30);
    // 30 steps of free fall make a drop of about 1.8 m, well past this limit.
    EXPECT_LT(f.transform().position().y, -1.0f);
    engine.destroy(f);
    // In the other case the floor has been destroyed already.
    if (!destroyFloor) engine.destroy(fl);
    frames(1);
  }
}

TEST_F(PhysicsTest, CapsuleHeightIsTotalLengthAlongItsAxis) {
  auto& o = engine.createObject("bar");
  auto& c = o.addComponent<CapsuleCollider>();
  c.radius = 0.5f;
  c.height = 3.0f;
  // Direction 0 lays the capsule along x. The height includes both round ends, so it reaches 1.5
  // to each side, not 1.5 plus the radius.
  c.direction = 0;
  o.transform().localPosition = {0, 1, 0};
  const Bounds b = c.bounds();
  EXPECT_NEAR(b.extents.x, 1.5f, 1e-5);
  EXPECT_NEAR(b.extents.y, 0.5f, 1e-5);
  EXPECT_NEAR(b.extents.z, 0.5f, 1e-5);
  // Rays straight down just inside and just past the end caps.
  EXPECT_TRUE(world().raycast({1.45f, 5, 0}, Vec3::down(), 10).has_value());
  EXPECT_FALSE(world().raycast({1.55f, 5, 0}, Vec3::down(), 10).has_value());
  // From y = 5 down to the top of the capsule at 1 + 0.5.
  EXPECT_NEAR(world().raycast({0, 5, 0}, Vec3::down(), 10)->distance, 3.5f, 1e-3);
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST_F(PhysicsTest, QueriesHonourMasksAndTriggerChoice) {
  box("wall", {0, 0, 0}, {1, 1, 1});
  ball("enemy", {3, 0, 0}, 0.5f, Layers::Enemy);
  auto& zone = box("zone", {6, 0, 0}, {1, 1, 1});
  zone.getComponent<BoxCollider>()->isTrigger = true;

  const std::uint32_t env = Layers::bit(Layers::Environment), enemy = Layers::bit(Layers::Enemy);
  struct Case {
    const char* what;
    std::uint32_t mask;
    QueryTriggers triggers;
    std::vector<std::string> found;
  };
  // The three objects stand from left to right in the order they were made. The same list
  // therefore serves for the box query, which answers in creation order, and for the ray, which
  // meets them in that order.
  const std::vector<Case> cases{
      {"environment", env, QueryTriggers::Include, {"wall", "zone"}},
      {"environment, no triggers", env, QueryTriggers::Ignore, {"wall"}},
      {"enemy", enemy, QueryTriggers::Include, {"enemy"}},
      {"both", env | enemy, QueryTriggers::Include, {"wall", "enemy", "zone"}},
      {"other layers", Layers::bit(Layers::Player), QueryTriggers::Include, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The second argument is half the size: the box runs from x = -0.2 to 6.2 and so reaches into
    // the wall at one end and the zone at the other.
    EXPECT_EQ(names(world().overlapBox({3, 0, 0}, {3.2f, 1, 1}, {}, c.mask, c.triggers)), c.found);
    std::vector<std::string> rayHits;
    for (const RaycastHit& h : world().raycastAll({-5, 0, 0}, Vec3::right(), 20, c.mask, c.triggers))
      rayHits.push_back(h.collider->name());
    EXPECT_EQ(rayHits, c.found);
    auto first = world().raycast({-5, 0, 0}, Vec3::right(), 20, c.mask, c.triggers);
    // Without a hit the single ray gives nothing, which is compared as an empty name.
    EXPECT_EQ(first ? first->collider->name() : "", c.found.empty() ? "" : c.found.front());
  }
}

TEST_F(PhysicsTest, RayHitPointNormalDistanceAndStartInside) {
  box("wall", {0, 0, 0}, {1, 1, 1});
  ball("enemy", {3, 0, 0}, 0.5f);
  auto hit = world().raycast({-5, 0.2f, 0}, {2, 0, 0}, 20);  // the direction need not be unit length
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->name(), "wall");
  EXPECT_NEAR(hit->point.x, -0.5f, 1e-3);
  EXPECT_NEAR(hit->point.y, 0.2f, 1e-3);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3);
  // Measured in world units from the start to the face at x = -0.5. The direction has length 2,
  // and counting in multiples of it would give 2.25.
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3);

  EXPECT_FALSE(world().raycast({-5, 0, 0}, Vec3::right(), 4.4f));  // stops short
  EXPECT_FALSE(world().raycast({-5, 0, 0}, Vec3{}, 20));            // no direction
  // A ray from inside the wall passes out of it and meets the ball.
  hit = world().raycast({0, 0, 0}, Vec3::right(), 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->name(), "enemy");
  EXPECT_NEAR(hit->distance, 2.5f, 1e-3);
}

TEST_F(PhysicsTest, ResultsComeInCreationOrderWhateverThePlaceOrLayerHistory) {
  // Neither place nor layer history gives the creation order here: from left to right they stand
  // second, third, first.
  ball("first", {2, 0, 0}, 0.5f);
  auto& second = ball("second", {-2, 0, 0}, 0.5f);
  ball("third", {0, 0, 0}, 0.5f);
  steps(1);
  second.setLayer(Layers::Enemy);  // re-enters Bullet's broad phase last
  steps(1);
  second.setLayer(Layers::Default);
  EXPECT_THAT(names(world().overlapSphere({0, 0, 0}, 3)), ElementsAre("first", "second", "third"));
  EXPECT_THAT(names(world().overlapBox({0, 0, 0}, {3, 1, 1})), ElementsAre("first", "second", "third"));
}

TEST_F(PhysicsTest, ShapesThatOnlyComeCloseDoNotOverlap) {
  // Bullet reports contacts of shapes up to a few centimetres apart (more off edges and corners).
  box("wall", {0, 0, 0}, {2, 2, 2});  // faces at ±1
  auto& post = engine.createObject("post");
  post.transform().localPosition = {10, 0, 0};
  auto& cap = post.addComponent<CapsuleCollider>();  // upper cap: centre (10, 0.6, 0), radius 0.3
  cap.radius = 0.3f;
  cap.height = 1.8f;
  struct Case {
    const char* what;
    std::function<bool()> overlaps;
    bool expected;
  };
  // The wall's edge is at (1, 1). From (1.4, 1.4) it is 0.566 away, more than the radius of 0.5;
  // from (1.3, 1.3) it is 0.424 away. The near hit box has its corner at (10.29, 0.74), 0.322 from
  // the centre of the cap with radius 0.3. The capsules reach down to z = 1.01 and 0.99, either
  // side of the face at 1. The last one touches no face, yet being inside counts as overlap.
  const std::vector<Case> cases{
      {"sphere 0.066 off the wall's edge", [&] { return !world().overlapSphere({1.4f, 1.4f, 0}, 0.5f).empty(); }, false},
      {"sphere over the wall's edge", [&] { return !world().overlapSphere({1.3f, 1.3f, 0}, 0.5f).empty(); }, true},
      {"sphere 0.001 off a face", [&] { return !world().overlapSphere({1.501f, 0, 0}, 0.5f).empty(); }, false},
      {"hit box 0.022 off the capsule's shoulder",
       [&] { return !world().overlapBox({10.54f, 0.99f, 0}, {0.25f, 0.25f, 1}).empty(); }, false},
      {"hit box on the capsule's shoulder",
       [&] { return !world().overlapBox({10.45f, 0.9f, 0}, {0.25f, 0.25f, 1}).empty(); }, true},
      {"capsule 0.01 off a face", [&] { return world().checkCapsule({-3, 0, 1.26f}, {3, 0, 1.26f}, 0.25f); }, false},
      {"capsule into a face", [&] { return world().checkCapsule({-3, 0, 1.24f}, {3, 0, 1.24f}, 0.25f); }, true},
      {"capsule wholly inside", [&] { return world().checkCapsule({0, -0.2f, 0}, {0, 0.2f, 0}, 0.1f); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.overlaps(), c.expected);
  }
}

TEST_F(PhysicsTest, LayerChangeTakesEffectForTheNextQueryAndTheNextStep) {
  auto& wall = box("wall", {0, 0, 0}, {1, 1, 1});
  const std::uint32_t env = Layers::bit(Layers::Environment);
  EXPECT_THAT(names(world().overlapSphere({0, 0, 0}, 0.1f, env)), ElementsAre("wall"));
  // No step runs before the next query, so the query has to notice the new layer by itself.
  wall.setLayer(Layers::Enemy);
  EXPECT_THAT(world().overlapSphere({0, 0, 0}, 0.1f, env), IsEmpty());
  EXPECT_FALSE(world().raycast({-5, 0, 0}, Vec3::right(), 20, env));
  EXPECT_TRUE(world().raycast({-5, 0, 0}, Vec3::right(), 20, Layers::bit(Layers::Enemy)));

  // In the simulation: a fighter standing on a floor falls once the floor's layer stops colliding with its own.
  auto& fl = floor();
  // Set at z = 3 to stand clear of the wall, which is still at the origin.
  auto& f = fighter("unit", {0, 0.02f, 3});
  // Has no effect yet, since the floor is on the Environment layer. It begins to matter when the
  // floor moves to Default below.
  world().setLayerCollision(Layers::Player, Layers::Default, false);
  steps(30);
  EXPECT_NEAR(f.transform().position().y, 0, 0.03);
  fl.setLayer(Layers::Default);
  steps(30);
  EXPECT_LT(f.transform().position().y, -1.0f);
}

TEST_F(PhysicsTest, DeactivatedDisabledAndDestroyedLeaveQueriesAtOnce) {
  auto& wall = box("wall", {0, 0, 0}, {1, 1, 1});
  auto& unit = fighter("unit", {0, 5, 0});
  // A small probe at one point, so each check asks only about the object there.
  auto found = [&](Vec3 at) { return names(world().overlapSphere(at, 0.1f)); };
  steps(1);

  wall.setActive(false);
  EXPECT_THAT(found({0, 0, 0}), IsEmpty());
  wall.setActive(true);
  EXPECT_THAT(found({0, 0, 0}), ElementsAre("wall"));
  wall.getComponent<BoxCollider>()->setEnabled(false);
  EXPECT_FALSE(world().raycast({-5, 0, 0}, Vec3::right(), 20));
  wall.getComponent<BoxCollider>()->setEnabled(true);

  // Read after the step, in which the unit has already fallen a little.
  const Vec3 chest = unit.transform().position() + Vec3{0, 0.9f, 0};
  EXPECT_THAT(found(chest), ElementsAre("unit"));
  // Only the body goes. The shape has to stay in the world and remain visible to queries.
  unit.getComponent<Rigidbody>()->setEnabled(false);  // becomes a static collider
  EXPECT_THAT(found(chest), ElementsAre("unit"));

  auto& crate = box("crate", {0, 10, 0}, {1, 1, 1});
  engine.destroy(*crate.getComponent<BoxCollider>());  // the collider alone; its object stays
  EXPECT_THAT(found({0, 10, 0}), IsEmpty());
  EXPECT_FALSE(world().raycast({-5, 10, 0}, Vec3::right(), 20));

  engine.destroy(wall);
  engine.destroy(unit);
  // The objects are only marked as destroyed until the frame ends, but queries must already leave
  // them out.
  EXPECT_THAT(found({0, 0, 0}), IsEmpty());
  EXPECT_THAT(found(chest), IsEmpty());
  EXPECT_FALSE(world().raycast({-5, 0, 0}, Vec3::right(), 20));
  frames(1);
  // Counts what the world still holds, so this also shows that the crate's collider was released,
  // though its object lives on.
  EXPECT_EQ(world().colliderCount(), 0u);
  EXPECT_FALSE(crate.isDestroyed());
}

// ---------------------------------------------------------------------------------------------
// Triggers

TEST_F(PhysicsTest, TriggerEntryReachesBothSidesOncePerEntry) {
  // Which side carries the trigger and which side moves; an entry needs a rigid body on one side.
  struct Case {
    const char* what;
    bool moverIsTrigger;
  };
  for (const Case c : {Case{"static trigger, moving body", false}, Case{"moving trigger, static collider", true}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> entries;
    auto& zone = box("zone", {0, 0, 0}, {2, 2, 2});
    // Exactly one of the two is the trigger in each case, and the body is on the shot in both.
    zone.getComponent<BoxCollider>()->isTrigger = !c.moverIsTrigger;
    zone.addComponent<EntryLog>(entries);
    auto& shot = ball("shot", {-4, 0, 0}, 0.25f);
    shot.getComponent<SphereCollider>()->isTrigger = c.moverIsTrigger;
    shot.addComponent<EntryLog>(entries);
    auto& rb = shot.addComponent<Rigidbody>();
    rb.useGravity = false;
    // 10 m/s is 0.2 m per step. The zone begins at x = -1 and the ball's radius is 0.25, so they
    // touch once x passes -1.25, between step 13 at -1.4 and step 14 at -1.2.
    rb.setVelocity({10, 0, 0});

    steps(13);  // x = −1.4: not yet touching
    EXPECT_THAT(entries, IsEmpty());
    steps(1);  // x = −1.2: in, and heard in the very step
    EXPECT_THAT(entries, ElementsAre("zone<shot", "shot<zone"));
    steps(16);  // out past x = +1.25, on to x = +2
    // Unchanged: neither the steps spent inside nor the way out adds an entry.
    EXPECT_THAT(entries, ElementsAre("zone<shot", "shot<zone"));
    EXPECT_GT(shot.transform().position().x, 1.9f);  // passed through

    // Ten steps from x = 2 bring the ball back to the centre of the zone, which counts as a second
    // entry.
    rb.setVelocity({-10, 0, 0});  // back in, once more
    steps(10);
    EXPECT_THAT(entries, ElementsAre("zone<shot", "shot<zone", "zone<shot", "shot<zone"));

    // Both log to a list that belongs to this pass, so they must not last into the next one.
    engine.destroy(zone);
    engine.destroy(shot);
    frames(1);
  }
}

TEST_F(PhysicsTest, TriggerEntriesNeedARigidBodyAndRespectTheLayerTable) {
  std::vector<std::string> entries;
  auto& zone = box("zone", {0, 0, 0}, {2, 2, 2});
  zone.getComponent<BoxCollider>()->isTrigger = true;
  zone.addComponent<EntryLog>(entries);
  box("rock", {0, 0, 0}, {0.5f, 0.5f, 0.5f});  // static inside a static trigger: no entry
  // A body 0.066 off the zone's edge: a near miss, no entry.
  ball("near", {1.4f, 1.4f, 0}, 0.5f).addComponent<Rigidbody>().useGravity = false;
  // Set before any step runs, because the ghost is created inside the zone and would otherwise
  // enter at the first step.
  world().setLayerCollision(Layers::Environment, Layers::Enemy, false);
  // Without gravity it stays inside the zone, so the later entry comes from the layer table and
  // not from movement.
  fighter("ghost", {0.7f, -0.5f, 0}, Layers::Enemy).getComponent<Rigidbody>()->useGravity = false;
  steps(5);
  EXPECT_THAT(entries, IsEmpty());

  // Letting the two layers meet again counts as an entry although nothing moved, and over five
  // steps it is reported once.
  world().setLayerCollision(Layers::Environment, Layers::Enemy, true);
  steps(5);
  EXPECT_THAT(entries, ElementsAre("zone<ghost"));
}

TEST_F(PhysicsTest, TriggerHookMayDestroyWhatEntered) {
  // A kill box: whatever falls in is destroyed; it leaves queries at once and the world at the end of the frame.
  struct KillBox : Component {
    std::vector<std::string>* seen = nullptr;
    void onTriggerEnter(Collider& other) override {
      // The name is noted before the object is destroyed.
      seen->push_back(other.name());
      engine().destroy(other.gameObject());
    }
  };
  std::vector<std::string> killed, entries;
  auto& pit = box("pit", {0, -5, 0}, {20, 2, 20});
  pit.getComponent<BoxCollider>()->isTrigger = true;
  // Set before the first step, since the hook uses the pointer without a check.
  pit.addComponent<KillBox>().seen = &killed;
  fighter("a", {0, 0, 0});
  auto& b = fighter("b", {3, 0, 0});
  b.addComponent<EntryLog>(entries);
  // The top of the pit is 4 m below the feet, a fall of about 0.9 s or 45 steps, so 60 are enough
  // for both.
  steps(60);
  // Both fall from the same height and come in together. Destroying the first inside the hook must
  // not lose the entry of the second.
  EXPECT_THAT(killed, ElementsAre("a", "b"));
  EXPECT_THAT(entries, IsEmpty());  // b was destroyed before its own side of the entry
  EXPECT_EQ(engine.find("a"), nullptr);
  EXPECT_EQ(engine.find("b"), nullptr);
  // Only the pit's own collider is left.
  EXPECT_EQ(world().colliderCount(), 1u);
}

// ---------------------------------------------------------------------------------------------
// View planes

TEST_F(PhysicsTest, ViewPlanesKeepBoxesInViewAndCullTheRest) {
  struct Case {
    const char* what;
    Quat rotation;
    Vec3 center;
    bool visible;
  };
  const Quat ahead{};                                  // looking along +z
  const Quat turned = Quat::axisAngle(Vec3::up(), 180);  // looking along −z
  // Camera at (0, 1, −10), 60° vertical, 16:9, 0.3 … 100. At 10 m the view is ±5.77 high, ±10.26 wide.
  const std::vector<Case> cases{
      {"in front", ahead, {0, 1, 0}, true},
      {"behind", ahead, {0, 1, -20}, false},
      {"beyond the far plane", ahead, {0, 1, 95}, false},
      {"past the right edge", ahead, {12, 1, 0}, false},
      {"across the left edge", ahead, {-10.5f, 1, 0}, true},
      {"above the top", ahead, {0, 8, 0}, false},
      {"turned: now behind", turned, {0, 1, 0}, false},
      {"turned: now in front", turned, {0, 1, -20}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ViewPlanes planes = viewPlanes({0, 1, -10}, c.rotation, 60, 16.0f / 9.0f, 0.3f, 100);
    // Each box reaches 0.5 from its centre. At x = -10.5 it spans -11 to -10 and crosses the edge
    // at -10.26, so it stays in view. At x = 12 its near side is at 11.5, wholly outside. The far
    // case starts at a depth of 104.5, past the limit of 100.
    EXPECT_EQ(testPlanesAabb(planes, {c.center, {0.5f, 0.5f, 0.5f}}), c.visible);
  }
}

}  // namespace
}  // namespace qv::test
