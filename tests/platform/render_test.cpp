/*
 * Checks cameras, the building of a RenderFrame from an Engine, particle effects, screen capture
 * with PNG files, the screenshot option and the picture the finished game draws. Most tests put
 * objects into an engine, run ticks where time must pass, call buildRenderFrame and inspect the
 * lists it filled, so they need no window. The ShowcaseImage test instead starts the game as a
 * separate process and compares its PNG with stored references. Screen size, screen reader and
 * random generator are shared by the whole process, so tests that change them call
 * resetAllSingletons to get back to the defaults. Destroyed objects are given a tick to disappear
 * before a test counts on their absence.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "app/options.h"
#include "content/scenes/scenes.h"
#include "platform/capture.h"
#include "platform/render.h"
#include "support/engine_fixture.h"
#include "support/temp_env.h"

namespace qv {
namespace {

using test::EnvOverride;
using test::TempDir;

namespace fs = std::filesystem;


// Sets or clears one environment variable for the life of the object.

void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
  // The tolerance applies to each component separately, not to the distance between the points. A
  // tolerance of 0 therefore demands equal components.
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Holds the builders shared by the scene tests. Objects go into the fixture's engine, and the
// returned references are to components owned by their game objects, so they must not be used once
// the object has been destroyed and a tick has run.
class RenderTest : public test::EngineTest {
 protected:
  // The camera object has no parent, so the local position and rotation given here are also its
  // world placement.
  Camera& addCamera(Vec3 position, Quat rotation = {}, const char* name = "Camera") {
    GameObject& o = engine.createObject(name);
    o.transform().localPosition = position;
    o.transform().localRotation = rotation;
    return o.addComponent<Camera>();
  }
  // With a parent, position is relative to that parent. Without one it is a world position.
  MeshRenderer& addBox(Vec3 position, Color color = Color::hex(0x808080), Transform* parent = nullptr) {
    GameObject& o = engine.createObject("Box", parent);
    o.transform().localPosition = position;
    return o.addComponent<MeshRenderer>(MeshShape::Box, Vec3::one(), color);
  }
  // Builds from the scene as it stands and runs no tick, so a test can change something and see
  // the effect at once.
  RenderFrame frame() {
    RenderFrame f;
    buildRenderFrame(engine, f);
    return f;
  }
};

// ---------------------------------------------------------------------------------------------
// Cameras

TEST_F(RenderTest, CameraLooksAlongItsZWithXToTheRightSoAHalfTurnShowsWorldMinusXOnTheRight) {
  struct Case {
    const char* name;
    Quat rotation;
    Vec3 point;
    Vec3 expected;  // viewport x, y (0.5 = centre) and depth, from a camera at (0, 1, 10)
  };
  // Turned 180 degrees about the up axis at z = 10, the camera looks towards z = 0. A point at x =
  // -2 then lies 2 units along the camera's own +x, which is why the table expects it on the
  // right.
  const Quat halfTurn = Quat::axisAngle(Vec3::up(), 180);
  const Case cases[] = {
      {"straight ahead", {}, {0, 1, 20}, {0.5f, 0.5f, 10}},
      {"+x is right", {}, {2, 1, 20}, {1, 0.5f, 10}},
      {"+y is up", {}, {0, 3, 20}, {0.5f, 1, 10}},
      {"half turn: -x is right", halfTurn, {-2, 1, 0}, {1, 0.5f, 10}},
      {"half turn: +x is left", halfTurn, {2, 1, 0}, {0, 0.5f, 10}},
      {"half turn: +y is still up", halfTurn, {0, 3, 0}, {0.5f, 1, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own camera, destroyed at the end of the loop body. The frame run after
    // that lets the removal finish before the next case adds another.
    Camera& cam = addCamera({0, 1, 10}, c.rotation);
    Vec3 v = cam.worldToViewportPoint(c.point);
    EXPECT_NEAR(v.z, c.expected.z, 1e-3f);
    // Only the side matters for the off-centre points; centre values are exact.
    auto side = [](float value) { return value > 0.501f ? 1 : (value < 0.499f ? -1 : 0); };
    // The sign replaces an exact coordinate, so the 1 and 0 in the table mean right or top and
    // left or bottom, not the very edge of the view. Values within 0.001 of 0.5 count as the
    // centre.
    EXPECT_EQ(side(v.x), side(c.expected.x));
    EXPECT_EQ(side(v.y), side(c.expected.y));
    engine.destroy(cam.gameObject());
    frames(1);
  }
}

TEST_F(RenderTest, FrustumPlanesPointInwardAndCullBoxesOutsideTheView) {
  Camera& cam = addCamera({0, 0, 0});
  cam.fieldOfView = 60;
  cam.nearClip = 0.3f;
  cam.farClip = 100;
  const auto planes = cam.frustumPlanes();
  // The point ten units ahead is inside the view, so a positive distance to each plane shows that
  // the normals point inward. The unit length is what lets the distances be read in world units.
  for (const Plane& p : planes) {
    EXPECT_NEAR(p.normal.length(), 1, 1e-4f);
    EXPECT_GT(p.signedDistance({0, 0, 10}), 0);
  }
  // The physics' view planes (what the game's view tests use) are the ones the camera draws.
  const Quat turn = Quat::euler(10, 160, 0);
  Camera& turned = addCamera({1, 2, 3}, turn);
  turned.fieldOfView = 40;
  turned.farClip = 100;  // from the matrix the far plane loses precision the farther it is
  const ViewPlanes drawn = turned.frustumPlanes();
  // The aspect is passed in by hand and must equal that of the default 1280 by 720 screen, since
  // the camera takes its own from the screen size.
  const ViewPlanes physical = viewPlanes({1, 2, 3}, turn, 40, 1280.0f / 720.0f, turned.nearClip, turned.farClip);
  // Planes are compared by index, so both functions must return them in the same order as well as
  // with the same values.
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    expectNear(drawn[i].normal, physical[i].normal, 1e-3f);
    EXPECT_NEAR(drawn[i].distance, physical[i].distance, 1e-2f);
  }
  // At z = 10 the view is ±10.26 wide (16:9) and ±5.77 high.
  struct Case {
    const char* name;
    Vec3 center;
    bool inside;
  };
  // Each box reaches 0.5 from its centre. The one at x = 10.6 spans 10.1 to 11.1 and so crosses
  // the edge at 10.26, which counts as inside. The one at y = 7 starts at 6.5, above the 5.77
  // limit. The one at z = 0.2 spans -0.3 to 0.7 and crosses the near plane at 0.3.
  const Case cases[] = {
      {"ahead", {0, 0, 10}, true},           {"behind", {0, 0, -5}, false},
      {"beyond far", {0, 0, 150}, false},    {"far right", {30, 0, 10}, false},
      {"across the right edge", {10.6f, 0, 10}, true}, {"just above the top", {0, 7, 10}, false},
      {"across the near plane", {0, 0, 0.2f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testPlanesAabb(planes, {c.center, {0.5f, 0.5f, 0.5f}}), c.inside);
  }
}

TEST_F(RenderTest, ViewportRaysAndViewportPointsAreInverse) {
  Camera& cam = addCamera({-1, 2, 6}, Quat::euler(12, 200, 0));
  for (Vec2 vp : {Vec2{0.5f, 0.5f}, Vec2{0.25f, 0.75f}, Vec2{0.9f, 0.1f}}) {
    // A point seven units along the ray must project back to the viewport position the ray was
    // made from. The distance is arbitrary, because all points of one ray share a viewport
    // position.
    Ray ray = cam.viewportPointToRay(vp);
    EXPECT_NEAR(ray.direction.length(), 1, 1e-5f);
    Vec3 back = cam.worldToViewportPoint(ray.origin + ray.direction * 7);
    EXPECT_NEAR(back.x, vp.x, 1e-4f);
    EXPECT_NEAR(back.y, vp.y, 1e-4f);
    // Screen y grows in the same direction as viewport y, upwards from the bottom: a viewport y of
    // 0.75 gives pixel 540 of 720, with no flip.
    Vec3 px = cam.worldToScreenPoint(ray.origin + ray.direction * 7);
    EXPECT_NEAR(px.x, vp.x * 1280, 0.1f);
    EXPECT_NEAR(px.y, vp.y * 720, 0.1f);
  }
}

TEST_F(RenderTest, TheViewFollowsTheScreenProportionsUntilSingletonsAreReset) {
  Camera& cam = addCamera({0, 0, 0});
  const Vec3 nearRightEdge{9, 0, 10};  // inside at 16:9, outside when square
  EXPECT_FLOAT_EQ(cam.aspect(), 1280.0f / 720.0f);
  // The box is only 0.1 wide, so it behaves nearly as a point and does not straddle the edge in
  // either screen shape.
  EXPECT_TRUE(testPlanesAabb(cam.frustumPlanes(), {nearRightEdge, {0.05f, 0.05f, 0.05f}}));
  setScreenSize(800, 800);
  // No tick runs between the size change and this check: the camera has to work out its aspect and
  // planes from the current screen size when asked.
  EXPECT_FLOAT_EQ(cam.aspect(), 1);
  EXPECT_FALSE(testPlanesAabb(cam.frustumPlanes(), {nearRightEdge, {0.05f, 0.05f, 0.05f}}));
  setScreenSize(0, 600);  // a minimised window keeps the last real size
  EXPECT_EQ(screenSize().width, 800);
  resetAllSingletons();
  EXPECT_EQ(screenSize().width, 1280);
  EXPECT_EQ(screenSize().height, 720);
}

// The order of creation decides which camera is first. A camera counts only if it is enabled and
// its object is active, and the tag is weighed among those that remain.
TEST_F(RenderTest, MainCameraIsTheFirstEnabledTaggedOneElseTheFirstEnabledOne) {
  struct Cam {
    bool tagged, enabled, active;
  };
  struct Case {
    const char* name;
    std::vector<Cam> cameras;
    int expected;  // index, -1 for none
  };
  const Case cases[] = {
      {"none", {}, -1},
      {"first of two untagged", {{false, true, true}, {false, true, true}}, 0},
      {"tagged wins over earlier", {{false, true, true}, {true, true, true}}, 1},
      {"disabled tagged falls back", {{true, false, true}, {false, true, true}}, 1},
      {"inactive object skipped", {{false, true, false}, {false, true, true}}, 1},
      {"first tagged of two", {{true, true, true}, {true, true, true}}, 0},
      {"all disabled", {{true, false, true}, {false, false, true}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Camera*> made;
    for (const Cam& wanted : c.cameras) {
      Camera& cam = addCamera({});
      if (wanted.tagged) cam.gameObject().setTag("MainCamera");
      cam.setEnabled(wanted.enabled);
      cam.gameObject().setActive(wanted.active);
      made.push_back(&cam);
    }
    // For an expected index of -1 the lookup in made is not evaluated, so the case with no cameras
    // does not index an empty vector.
    EXPECT_EQ(Camera::main(engine), c.expected < 0 ? nullptr : made[static_cast<size_t>(c.expected)]);
    for (Camera* cam : made) engine.destroy(cam->gameObject());
    frames(1);
    // Confirms that the destroyed cameras are gone. One left behind would be found first in the
    // next case and shift the expected index.
    EXPECT_EQ(Camera::main(engine), nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
// The frame

TEST_F(RenderTest, NothingIsDrawnWithoutACamera) {
  // The box stands in the scene so that the empty list below is due to the lack of a camera and
  // not to a lack of shapes.
  addBox({0, 0, 5});
  RenderFrame f = frame();
  EXPECT_FALSE(f.hasCamera);
  EXPECT_TRUE(f.opaque.empty());
}

TEST_F(RenderTest, ARendererIsDrawnOnlyWhileEnabledUnderActiveObjectsAndItsShadowWithIt) {
  addCamera({0, 1, -10});
  GameObject& unit = engine.createObject("Unit");
  MeshRenderer& body = addBox({0, 1, 0}, Color::hex(0xff0000), &unit.transform());
  body.blobShadow = 0.5f;
  // Each call also checks that the shadow count matches the shape count. As the scene has a single
  // shape, which casts a shadow, the two must appear and vanish together.
  auto drawn = [&] {
    RenderFrame f = frame();
    EXPECT_EQ(f.opaque.size(), f.shadows.size());
    return f.opaque.size();
  };
  EXPECT_EQ(drawn(), 1u);
  // The death flicker toggles the renderers many times a second.
  for (int i = 0; i < 6; ++i) {
    // Even steps switch the renderer off and odd ones on. The last step, 5, leaves it on, which
    // the checks of the parent's active state below depend on.
    body.setEnabled(i % 2 == 1);
    frames(1);
    EXPECT_EQ(drawn(), i % 2 == 1 ? 1u : 0u) << "toggle " << i;
  }
  // Only the parent is switched, while the box's own renderer stays enabled. The change shows in
  // the next frame built, without a tick.
  unit.setActive(false);
  EXPECT_EQ(drawn(), 0u);
  unit.setActive(true);
  EXPECT_EQ(drawn(), 1u);
  // Destroying the parent must take the child box with it; the box is never destroyed by itself.
  engine.destroy(unit);
  frames(1);
  EXPECT_EQ(drawn(), 0u);
}

TEST_F(RenderTest, AShapeSitsWhereItsObjectsTransformAndItsOwnPlacementPutIt) {
  addCamera({0, 0, -10});
  GameObject& parent = engine.createObject("Parent");
  parent.transform().localPosition = {1, 2, 3};
  parent.transform().localRotation = Quat::axisAngle(Vec3::up(), 90);
  // The scale is the same on all axes. With an uneven one, the child's rotation would add shear to
  // the combined transform.
  parent.transform().localScale = {2, 2, 2};
  GameObject& child = engine.createObject("Child", &parent.transform());
  child.transform().localPosition = {1, 0, 0};
  child.transform().localRotation = Quat::axisAngle(Vec3::right(), 30);
  auto& r = child.addComponent<MeshRenderer>(MeshShape::Capsule, Vec3{0.2f, 0.6f, 0.2f}, Color{});
  r.center = {0, -0.3f, 0};
  r.rotation = Quat::axisAngle(Vec3::forward(), 90);
  const Mat4 model = r.shapeToWorld();
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{0.5f, 0.5f, 0.5f}, Vec3{-0.5f, 0.2f, 0}}) {
    SCOPED_TRACE(p.x + p.y + p.z);
    // The expected order is size first, then the shape's own rotation, then its centre offset,
    // then the object's world transform. The corner (0.5, 0.5, 0.5) becomes (0.1, 0.3, 0.1) by
    // size before it is turned. Another order would move the off-centre points.
    expectNear(model.transformPoint(p), child.transform().transformPoint(r.center + r.rotation * scale(r.size, p)));
  }
  RenderFrame f = frame();
  ASSERT_EQ(f.opaque.size(), 1u);
  expectNear(f.opaque[0].model.transformPoint({}), model.transformPoint({}));
  EXPECT_EQ(f.opaque[0].size, r.size);
}

TEST_F(RenderTest, SeeThroughShapesAndBlobsAreBlendedFarToNear) {
  // The camera sits at the origin and looks along +z, so the world z of each shape is also its
  // depth.
  addCamera({0, 0, 0});
  addBox({0, 0, 5}, Color::hex(0xff0000, 0.5f));
  addBox({0, 0, 15}, Color::hex(0x00ff00, 0.5f));
  addBox({0, 0, 10}, Color::hex(0x0000ff, 0.5f));
  addBox({0, 0, 8});  // solid
  GameObject& blob = engine.createObject("Blob");
  blob.transform().localPosition = {0, 0, 12};
  // The blob's colour is given no opacity, unlike the three half-opaque boxes, yet it must land in
  // the blended list because of its shape.
  blob.addComponent<MeshRenderer>(MeshShape::Blob, Vec3::one(), Color::hex(0x000000));
  RenderFrame f = frame();
  ASSERT_EQ(f.opaque.size(), 1u);
  std::vector<float> depths;
  for (const auto& m : f.transparent) depths.push_back(m.model.transformPoint({}).z);
  // The shapes were added at depths 5, 15, 10 and 12, so neither creation order nor its reverse
  // gives this result; only sorting does. The blob at 12 has to fall between the boxes and not
  // form a group of its own.
  EXPECT_EQ(depths, (std::vector<float>{15, 12, 10, 5}));
}

TEST_F(RenderTest, ABlobShadowLiesOnTheGroundAndShrinksAndFadesWithHeight) {
  addCamera({0, 1, -10});
  MeshRenderer& low = addBox({1, 0, 2});
  MeshRenderer& high = addBox({-1, 2, 2});
  for (MeshRenderer* r : {&low, &high}) {
    r->blobShadow = 0.5f;
    r->groundHeight = 0.1f;
  }
  RenderFrame f = frame();
  ASSERT_EQ(f.shadows.size(), 2u);
  // A shadow keeps the x and z of its shape and takes its y from groundHeight, so both lie at 0.1
  // although one box is at height 0 and the other at 2.
  expectNear(f.shadows[0].center, {1, 0.1f, 2});
  expectNear(f.shadows[1].center, {-1, 0.1f, 2});
  // The low box's centre is not above the ground height, so its radius stays at about the full
  // blobShadow value of 0.5. The high box is measured against it.
  EXPECT_NEAR(f.shadows[0].radius, 0.5f, 0.01f);
  EXPECT_LT(f.shadows[1].radius, f.shadows[0].radius);
  EXPECT_LT(f.shadows[1].strength, f.shadows[0].strength);
  EXPECT_GT(f.shadows[1].strength, 0);
}

// ---------------------------------------------------------------------------------------------
// Effects

class EffectTest : public RenderTest {
 protected:
  // Templates must be registered before an effect can be instantiated by name, and a frame needs a
  // camera before it shows anything.
  EffectTest() {
    registerEffectTemplates(engine);
    addCamera({0, 1, -10});
  }
  std::vector<ParticleEffect::Sprite> sprites() { return frame().particles; }
  // Looks an effect up by id and not by pointer, because an effect removes itself and a kept
  // pointer could then be dangling. An object already marked as destroyed but still in the list
  // counts as gone.
  bool alive(std::uint64_t id) {
    for (GameObject* o : engine.objects())
      if (o->id() == id && !o->isDestroyed()) return true;
    return false;
  }
};

TEST_F(EffectTest, EachEffectBurstsFromWhereItWasMadeAndRemovesItselfWhenFaded) {
  const Vec3 at{1, 1.6f, 0.5f};
  for (const char* name : {"HitEffect", "BlockEffect", "DustEffect"}) {
    SCOPED_TRACE(name);
    GameObject* fx = engine.instantiate(name, at, Quat{});
    ASSERT_NE(fx, nullptr);
    // The id and duration are copied now, since fx must not be read after the effect has removed
    // itself further down.
    const std::uint64_t id = fx->id();
    const float duration = fx->getComponent<ParticleEffect>()->duration();
    ASSERT_GT(duration, 0.05f);
    ASSERT_LT(duration, 1.5f);  // short-lived

    // Gives the mean distance of the particles from the starting point, or -1 when there are none.
    // A real mean cannot be negative, so the two cases stay apart.
    auto spread = [&] {
      auto s = sprites();
      float sum = 0;
      for (const auto& sp : s) sum += distance(sp.position, at);
      return s.empty() ? -1.0f : sum / static_cast<float>(s.size());
    };
    // Measured before any tick, so the particles must exist from the moment of creation and start
    // close to the given point.
    const float first = spread();
    ASSERT_GE(first, 0) << "nothing shows in the frame the effect is made";
    EXPECT_LT(first, 0.25f);
    frames(5);
    EXPECT_GT(spread(), first);

    // Gone once its last particle has faded, not before.
    const int lastFrame = static_cast<int>(std::ceil(duration * 60)) - 5;
    // At 60 frames a second, lastFrame is what remains of the life after the five frames already
    // run. A duration of 0.5 s is 30 frames and leaves 25: after 23 more the effect must still
    // exist, and after another 3, at frame 31, it must be gone.
    frames(lastFrame - 2);
    EXPECT_TRUE(alive(id));
    frames(3);
    EXPECT_FALSE(alive(id));
    EXPECT_TRUE(sprites().empty());
  }
}

TEST_F(EffectTest, EffectsStandStillWhileGameTimeIsStopped) {
  GameObject* fx = engine.instantiate("HitEffect", {0, 1, 0}, Quat{});
  ASSERT_NE(fx, nullptr);
  frames(2);
  engine.time().setTimeScale(0);
  // One frame runs at the new scale before the first snapshot, so that both snapshots are taken
  // with game time already stopped.
  frames(1);
  auto before = sprites();
  // 120 frames are two seconds of real ticks, longer than the 1.5 s limit the test above sets for
  // a whole effect. An effect that aged in real time would be gone by now.
  frames(120);
  auto after = sprites();
  ASSERT_EQ(before.size(), after.size());
  ASSERT_FALSE(after.empty());
  for (size_t i = 0; i < after.size(); ++i) expectNear(after[i].position, before[i].position, 0);
  engine.time().setTimeScale(1);
  // Once time runs again, the effect must finish as usual, so the stop delayed its removal without
  // cancelling it.
  frames(60);
  EXPECT_TRUE(sprites().empty());
}

TEST_F(EffectTest, EffectsRepeatExactlyAndLeaveTheGamesRandomSequenceAlone) {
  // Each run resets the shared state, sets the same seed and uses an engine of its own. It returns
  // the particle positions together with the next number from the global generator, which reveals
  // whether anything drew from that generator along the way.
  auto run = [](bool withEffects) {
    resetAllSingletons();
    Random::global().setSeed(7);
    Engine e;
    registerEffectTemplates(e);
    GameObject& camObject = e.createObject("Camera");
    camObject.addComponent<Camera>();
    if (withEffects) {
      e.instantiate("HitEffect", {0, 1, 5}, Quat{});
      e.instantiate("DustEffect", {1, 0, 5}, Quat{});
    }
    for (int i = 0; i < 4; ++i) e.tick();
    RenderFrame f;
    buildRenderFrame(e, f);
    std::vector<float> xs;
    for (const auto& sp : f.particles) xs.push_back(sp.position.x);
    return std::make_pair(xs, Random::global().range(0, 1000000));
  };
  const auto a = run(true), b = run(true), none = run(false);
  EXPECT_FALSE(a.first.empty());
  // Equal positions in two runs show that the particles scatter the same way each time.
  EXPECT_EQ(a.first, b.first);
  // If the effects took numbers from the global generator, the next number after a run with them
  // would come from further along the sequence than after a run without them.
  EXPECT_EQ(a.second, none.second);
}

// ---------------------------------------------------------------------------------------------
// Capture

class FakeReader : public ScreenReader {
 public:
  bool ok = true;
  // Delivers a 2 by 1 picture with one marked red value, a size no screen in this test has. On
  // failure it leaves the output untouched, so any clearing seen by the caller is done by
  // captureScreen.
  bool readScreen(RgbImage& out) override {
    if (!ok) return false;
    out = RgbImage(2, 1);
    out.pixel(1, 0)[0] = 200;
    return true;
  }
};

TEST(Capture, WithoutAWindowTheScreenIsBlackAtItsSizeAndAnInstalledReaderIsRead) {
  resetAllSingletons();
  setScreenSize(320, 200);
  RgbImage shot;
  ASSERT_TRUE(captureScreen(shot));
  EXPECT_EQ(shot.width, 320);
  EXPECT_EQ(shot.height, 200);
  EXPECT_TRUE(std::all_of(shot.rgb.begin(), shot.rgb.end(), [](auto v) { return v == 0; }));

  FakeReader reader;
  // The reader is a local object handed over by address, so it has to be uninstalled before this
  // test returns.
  setScreenReader(&reader);
  ASSERT_TRUE(captureScreen(shot));
  EXPECT_EQ(shot.width, 2);
  EXPECT_EQ(shot.pixel(1, 0)[0], 200);
  reader.ok = false;
  EXPECT_FALSE(captureScreen(shot));
  // The image still held the earlier 2 by 1 picture, so a failed capture must empty it and not
  // leave an old shot that looks valid.
  EXPECT_EQ(shot.width, 0);
  EXPECT_TRUE(shot.rgb.empty());
  // A null reader brings back the black picture at the current screen size.
  setScreenReader(nullptr);
  ASSERT_TRUE(captureScreen(shot));
  EXPECT_EQ(shot.width, 320);
  // Keeps the 320 by 200 size set above from reaching later tests.
  resetAllSingletons();
}

// Makes a picture whose channels vary differently: red by column, green by row, blue by both.
// Swapped channels or shifted rows therefore change the bytes. Values wrap at 256, so green in row
// 8 is 424 - 256 = 168. The salt sets two patterns apart.
RgbImage pattern(int w, int h, int salt) {
  RgbImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = img.pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x * 37 + salt);
      p[1] = static_cast<std::uint8_t>(y * 53);
      p[2] = static_cast<std::uint8_t>((x ^ y) * 11 + salt);
    }
  return img;
}

TEST(Capture, PngFilesKeepEveryPixelAndASecondWriteReplacesTheFirstWhole) {
  TempDir dir;
  const std::string path = dir.path() + "/temp.png";
  // An odd width: rows of 7 × 3 bytes are not a multiple of 4.
  const RgbImage first = pattern(7, 5, 0), second = pattern(3, 9, 99);
  std::string error;
  ASSERT_TRUE(writePng(first, path, error)) << error;
  // The second picture is narrower and has fewer pixels (27 against 35), so remains of the first
  // would show up in the size or the data.
  ASSERT_TRUE(writePng(second, path, error)) << error;
  RgbImage back;
  ASSERT_TRUE(readPng(path, back, error)) << error;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 9);
  EXPECT_EQ(back.rgb, second.rgb);
  // Counts the entries of the folder: just the finished picture may be there.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1) << "a part file was left";

  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(encodePng(first, bytes, error)) << error;
  ASSERT_GT(bytes.size(), 8u);
  // The PNG signature carries these letters in its second to fourth bytes, so the first byte is
  // skipped.
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
}

TEST(Capture, BadWritesAndReadsFailWithAReasonAndLeaveNothingBehind) {
  TempDir dir;
  std::string error;
  const std::string missing = dir.path() + "/no/such/folder/temp.png";
  EXPECT_FALSE(writePng(pattern(4, 4, 0), missing, error));
  // The reason must name the path, so that a user can tell which file could not be written.
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  // Writing must not create missing parent folders, not even the first of them.
  EXPECT_FALSE(fs::exists(dir.path() + "/no"));

  RgbImage broken(4, 4);
  // Leaves 47 bytes where 4 × 4 pixels of 3 bytes need 48, so the data no longer fits the stated
  // size.
  broken.rgb.pop_back();
  // Cleared so that the non-empty check below proves this call gave a reason, and not the one
  // before it.
  error.clear();
  EXPECT_FALSE(writePng(broken, dir.path() + "/broken.png", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(dir.path() + "/broken.png"));

  const std::string text = dir.path() + "/not.png";
  std::ofstream(text) << "not a picture";
  RgbImage out;
  error.clear();
  EXPECT_FALSE(readPng(text, out, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(readPng(dir.path() + "/absent.png", out, error));
}

TEST(Capture, CacheFolderFollowsXdgCacheHomeElseHomeAndIsMade) {
  TempDir dir;
  const std::string xdg = dir.path() + "/xdg";
  const std::string fromHome = dir.path() + "/home/.cache/qovlan";
  struct Case {
    const char* name;
    const char* xdgValue;
    std::string expected;
  };
  // A null value removes the variable, while an empty string keeps it set but empty; both must
  // fall back to HOME. The relative path must do so as well, because the XDG rules accept absolute
  // paths only.
  const Case cases[] = {
      {"absolute XDG_CACHE_HOME", xdg.c_str(), xdg + "/qovlan"},
      {"unset XDG_CACHE_HOME", nullptr, fromHome},
      {"empty XDG_CACHE_HOME", "", fromHome},
      {"relative XDG_CACHE_HOME is invalid", "relative/cache", fromHome},
  };
  // Lives for the whole loop, while XDG_CACHE_HOME is overridden anew for each case.
  EnvOverride home("HOME", (dir.path() + "/home").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnvOverride env("XDG_CACHE_HOME", c.xdgValue);
    EXPECT_EQ(fs::path(temporaryCacheFolder()), fs::path(c.expected));
    // Neither the xdg nor the home folder is created by the test, so the function has to make the
    // parents of the cache folder too.
    EXPECT_TRUE(fs::is_directory(c.expected));
  }
  // A relative value taken at its word would have made this folder in the current directory.
  EXPECT_FALSE(fs::exists("relative"));
}

TEST(ScreenshotOption, NeedsAFileAWindowAndAFrame) {
  struct Case {
    std::vector<std::string> args;
    std::int64_t frames;     // when accepted
    const char* reasonPart;  // when refused
  };
  // Without --frames a screenshot is taken after one frame, and the order of the two options does
  // not matter. An absent file name and an empty one are refused for different reasons.
  const Case cases[] = {
      {{"--screenshot", "a.png", "--frames", "30"}, 30, nullptr},
      {{"--screenshot", "a.png"}, 1, nullptr},
      {{"--frames", "5", "--screenshot", "a.png"}, 5, nullptr},
      {{"--screenshot"}, 0, "needs a value"},
      {{"--screenshot", ""}, 0, "needs a file"},
      {{"--screenshot", "a.png", "--headless"}, 0, "--headless"},
      {{"--screenshot", "a.png", "--frames", "0"}, 0, "at least one frame"},
  };
  for (const Case& c : cases) {
    // The label is the second argument where there is one; the case with a bare --screenshot has
    // only the first.
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
    std::string error;
    auto options = app::parseOptions(c.args, error);
    // A case with a reasonPart must be refused with a message containing that text. The others
    // must be accepted, and their frames value is compared.
    if (c.reasonPart) {
      EXPECT_FALSE(options);
      EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
    } else {
      ASSERT_TRUE(options) << error;
      EXPECT_EQ(options->screenshot, "a.png");
      EXPECT_EQ(options->frames, c.frames);
    }
  }
  EXPECT_NE(std::string(app::usageText()).find("--screenshot FILE"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// The frame as the sign of a changed picture: a window leaves out frames equal to the last drawn

TEST_F(RenderTest, AStillSceneGivesEqualFramesAndEveryVisibleChangeGivesAnotherFrame) {
  struct Case {
    const char* name;
    std::function<void(GameObject& parent, MeshRenderer& child, Camera& camera)> change;
  };
  // The changes are small, such as 0.01 units of movement or one step of blue from 0x808080 to
  // 0x808081. A frame comparison with a tolerance could miss them and leave an outdated picture in
  // the window.
  const Case cases[] = {
      {"the parent moves", [](GameObject& p, MeshRenderer&, Camera&) { p.transform().localPosition.x += 0.01f; }},
      {"the parent turns",
       [](GameObject& p, MeshRenderer&, Camera&) { p.transform().localRotation = Quat::axisAngle(Vec3::up(), 1); }},
      {"the child grows", [](GameObject&, MeshRenderer& c, Camera&) { c.transform().localScale.y = 1.01f; }},
      {"the child rises (its shadow shrinks)",
       [](GameObject&, MeshRenderer& c, Camera&) { c.transform().localPosition.y += 0.2f; }},
      {"a colour", [](GameObject&, MeshRenderer& c, Camera&) { c.color = Color::hex(0x808081); }},
      {"a top colour", [](GameObject&, MeshRenderer& c, Camera&) { c.topColor = Color::hex(0xffffff); }},
      {"the shape", [](GameObject&, MeshRenderer& c, Camera&) { c.shape = MeshShape::Sphere; }},
      {"the light", [](GameObject&, MeshRenderer& c, Camera&) { c.lit = false; }},
      {"a renderer is switched off", [](GameObject&, MeshRenderer& c, Camera&) { c.setEnabled(false); }},
      {"an object is hidden", [](GameObject& p, MeshRenderer&, Camera&) { p.setActive(false); }},
      {"the camera moves", [](GameObject&, MeshRenderer&, Camera& cam) { cam.transform().localPosition.z -= 0.01f; }},
      {"the camera zooms", [](GameObject&, MeshRenderer&, Camera& cam) { cam.fieldOfView = 50; }},
      {"the background", [](GameObject&, MeshRenderer&, Camera& cam) { cam.background = Color::hex(0x000000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case starts from the same scene, so changes do not add up from one
    // case to the next.
    resetAllSingletons();
    Engine e;
    GameObject& camObject = e.createObject("Camera");
    camObject.transform().localPosition = {0, 1, -6};
    Camera& cam = camObject.addComponent<Camera>();
    GameObject& parent = e.createObject("Parent");
    parent.addComponent<MeshRenderer>(MeshShape::Box, Vec3::one(), Color::hex(0x808080));
    GameObject& childObject = e.createObject("Child", &parent.transform());
    childObject.transform().localPosition = {1, 0.5f, 0};
    MeshRenderer& child = childObject.addComponent<MeshRenderer>(MeshShape::Box, Vec3::one(), Color::hex(0x808080));
    child.blobShadow = 0.4f;
    for (int i = 0; i < 2; ++i) e.tick();

    RenderFrame drawn, next;
    buildRenderFrame(e, drawn);
    // Thirty ticks pass without any change to the scene. Anything in a frame that depended on time
    // or a counter would make the two differ and defeat the skipping of equal frames.
    for (int i = 0; i < 30; ++i) e.tick();
    buildRenderFrame(e, next);
    EXPECT_TRUE(next == drawn) << "nothing changed in half a second";

    // No tick follows the change, so the difference must come from the scene state that
    // buildRenderFrame reads directly.
    c.change(parent, child, cam);
    buildRenderFrame(e, next);
    EXPECT_FALSE(next == drawn);
  }
}

TEST_F(RenderTest, AnimatedFightersChangeEveryFrameAndAFrozenTimeScaleStopsThem) {
  // The content has to be registered before its scene can be loaded by name.
  content::registerAll(engine);
  engine.loadScene("Showcase");
  frames(30);
  RenderFrame before, after;
  int changed = 0;
  for (int i = 0; i < 10; ++i) {
    // The earlier frame is rebuilt in each round, so ten pairs of neighbouring frames are compared
    // and not ten frames with one starting point.
    buildRenderFrame(engine, before);
    frames(1);
    buildRenderFrame(engine, after);
    changed += after == before ? 0 : 1;
  }
  EXPECT_EQ(changed, 10) << "animators, routines and particles move something every frame";

  // As the pause of a battle does: game time stops, and with it everything on screen.
  engine.time().setTimeScale(0);
  // Runs one frame at the stopped scale first, so both compared frames belong to the pause.
  frames(1);
  buildRenderFrame(engine, before);
  frames(60);
  buildRenderFrame(engine, after);
  EXPECT_TRUE(after == before);
  engine.time().setTimeScale(1);
  frames(1);
  buildRenderFrame(engine, after);
  // A single frame after the restart must already differ, so the pause leaves nothing stuck.
  EXPECT_FALSE(after == before);
}

// ---------------------------------------------------------------------------------------------
// The showcase

TEST_F(RenderTest, ShowcaseBuildsItsSceneWithoutAnyWindow) {
  content::registerAll(engine);
  engine.loadScene("Showcase");
  frames(50);  // just after the first punch lands

  Camera* cam = Camera::main(engine);
  ASSERT_NE(cam, nullptr);
  EXPECT_TRUE(cam->gameObject().compareTag("MainCamera"));
  ASSERT_NE(engine.find("Arena"), nullptr);
  EXPECT_NE(engine.find("Arena")->transform().find("Floor"), nullptr);

  // Two fighters in the left two thirds of the view, whole from head to foot; the right third
  // is for the widget panel.
  for (const char* name : {"Kai", "Ronin"}) {
    SCOPED_TRACE(name);
    GameObject* fighter = engine.find(name);
    ASSERT_NE(fighter, nullptr);
    EXPECT_GT(fighter->getComponentsInChildren<MeshRenderer>().size(), 20u);
    for (const char* bone : {"Model/Rig/Hips/Spine/Chest/Neck/Head", "Model/Rig/Hips/UpperLegL/LowerLegL/FootL",
                             "Model/Rig/Hips/UpperLegR/LowerLegR/FootR"}) {
      Transform* t = fighter->transform().find(bone);
      ASSERT_NE(t, nullptr) << bone;
      // Checks where the joints are, not the outlines of the shapes around them. The margins leave
      // some room for those, and the upper x limit of 0.64 stays a little below two thirds.
      Vec3 v = cam->worldToViewportPoint(t->position());
      EXPECT_GT(v.x, 0.03f) << bone;
      EXPECT_LT(v.x, 0.64f) << bone;
      EXPECT_GT(v.y, 0.05f) << bone;
      EXPECT_LT(v.y, 0.95f) << bone;
    }
  }
  RenderFrame f = frame();
  EXPECT_GT(f.opaque.size(), 100u);
  EXPECT_EQ(f.shadows.size(), 2u);
  EXPECT_FALSE(f.particles.empty()) << "the punch's hit spark";

  // Headless, the screen is the black stand-in: nothing opened a window.
  RgbImage shot;
  ASSERT_TRUE(captureScreen(shot));
  EXPECT_EQ(shot.width, 1280);
  // Samples just the first byte and the middle one as a quick sign of a black picture.
  EXPECT_EQ(shot.rgb[0] + shot.rgb[shot.rgb.size() / 2], 0);
}

// The drawn showcase against its reference images: as drawn by default, and with the smoothing
// pass that graphics cards get. It runs the game as a separate process with no display (the
// offscreen driver), so that no GL state reaches the other tests. Set QOVLAN_UPDATE_GOLDEN=1 to
// store new references after a deliberate change of the look.
TEST(ShowcaseImage, MatchesTheReferenceImages) {
  // The game, the references and the output are found through paths fixed at build time, so the
  // test does not depend on the directory it is run from.
  const std::string game = std::string(QOVLAN_BINARY_DIR) + "/app/qovlan";
  const std::string goldenDir = std::string(QOVLAN_TEST_DATA_DIR) + "/golden";
  const std::string suppressions = std::string(QOVLAN_TEST_DATA_DIR) + "/../lsan.supp";
  const std::string outDir = std::string(QOVLAN_BINARY_DIR) + "/test-output";
  ASSERT_TRUE(fs::exists(game)) << "build the game first: " << game;
  fs::create_directories(outDir);
  struct Case {
    const char* name;
    const char* settings;
  };
  // The extra setting begins with a space because it is appended directly to the command line
  // below.
  const Case cases[] = {{"showcase", ""}, {"showcase-fxaa", " --setting render.fxaa=on"}};
  bool updated = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string actual = outDir + "/" + c.name + "-actual.png";
    const std::string diffPath = outDir + "/" + c.name + "-diff.png";
    const std::string golden = goldenDir + "/" + c.name + ".png";
    const std::string errors = outDir + "/" + c.name + "-stderr.txt";
    // A picture from an earlier run must not stay, or a game that wrote none could be judged by
    // the old one.
    fs::remove(actual);
    // Each case gets an empty data and cache folder, so settings saved by the user or by the other
    // case have no influence on the picture.
    TempDir data;

    // No display at all: the game must choose the offscreen driver by itself.
    std::ostringstream cmd;
    // The command passes through a shell, hence the single quotes around the paths. The game's
    // error output goes to a file, which is read below to tell a machine without OpenGL from a
    // real failure.
    cmd << "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_CACHE_HOME='" << data.path() << "/cache'"
        << " LSAN_OPTIONS=suppressions='" << suppressions << "':print_suppressions=0 '" << game
        << "' --scene Showcase --frames 50 --setting render.overlays=off" << c.settings << " --data-dir '"
        << data.path() << "' --screenshot '" << actual << "' 2> '" << errors << "'";
    const int status = std::system(cmd.str().c_str());
    std::ifstream errIn(errors);
    const std::string stderrText((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());
    // Exit code 1 alone is not enough for a skip: one of these messages must be present too, so
    // other failures are still reported. The skip leaves the whole test, including any case still
    // to come.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1 &&
        (stderrText.find("no display found") != std::string::npos ||
         stderrText.find("cannot open a window") != std::string::npos ||
         stderrText.find("no OpenGL 3.3 context") != std::string::npos))
      GTEST_SKIP() << "no OpenGL context can be made on this machine, so the image is not checked: " << stderrText;
    // The exit code has meaning only if the process ended normally, so WIFEXITED is asked first. A
    // crash by signal fails here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game failed:\n" << stderrText;

    RgbImage got, want;
    std::string error;
    ASSERT_TRUE(readPng(actual, got, error)) << error;
    EXPECT_EQ(got.width, 1280);
    EXPECT_EQ(got.height, 720);
    // Only the presence of the variable counts, so even a value of 0 stores new references. The
    // comparison is skipped in that case, and the reference need not exist beforehand.
    if (std::getenv("QOVLAN_UPDATE_GOLDEN")) {
      fs::create_directories(goldenDir);
      fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
      updated = true;
      continue;
    }
    ASSERT_TRUE(readPng(golden, want, error)) << error;
    // These stop the test on a mismatch, because the loop below uses the size of one picture to
    // index both.
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);

    // Offscreen rendering is byte-stable here; the tolerance only absorbs a driver's rounding.
    constexpr int kChannelTolerance = 8;
    // For 1280 × 720 = 921600 pixels this share allows at most 1843 differing ones.
    constexpr double kMaxDifferingShare = 0.002;
    RgbImage diff(got.width, got.height);
    size_t differing = 0;
    for (int y = 0; y < got.height; ++y)
      for (int x = 0; x < got.width; ++x) {
        const std::uint8_t *a = got.pixel(x, y), *b = want.pixel(x, y);
        int worst = 0;
        // The largest difference of the three channels decides. Differences of 3, 9 and 0 give 9,
        // which is over the tolerance of 8, so the pixel counts once.
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
        if (worst > kChannelTolerance) {
          ++differing;
          diff.pixel(x, y)[0] = 255;
        } else {
          // Matching pixels show a dim green copy of the scene at a quarter of its brightness, 200
          // becoming 50, so the full red of the differing ones can be located in it.
          diff.pixel(x, y)[1] = static_cast<std::uint8_t>(a[1] / 4);
        }
      }
    const double share = static_cast<double>(differing) / (static_cast<double>(got.width) * got.height);
    // The difference picture is written only when the limit is exceeded, before the check below
    // names its path.
    if (share > kMaxDifferingShare) writePng(diff, diffPath, error);
    EXPECT_LE(share, kMaxDifferingShare) << differing << " pixels differ by more than " << kChannelTolerance
                                         << "; see " << actual << " and " << diffPath;
  }
  // A run that stored references has compared nothing, so it is reported as skipped and not as
  // passed.
  if (updated) GTEST_SKIP() << "stored new reference images in " << goldenDir;
}

}  // namespace
}  // namespace qv
