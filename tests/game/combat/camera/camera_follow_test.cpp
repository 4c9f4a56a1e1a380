// The game camera's follow: the snap at start, the glide per axis, the horizontal limits with
// and without a wave's area, the offset and the fixed rotation.
#include <gtest/gtest.h>

#include <cmath>

#include "game/combat/camera/camera_follow.h"
#include "platform/physics.h"
#include "support/engine_fixture.h"

namespace qv::test {
namespace {

class CameraFollowTest : public EngineTest {
 protected:
  GameObject& player(Vec3 at) {
    return engine.build([&]() -> GameObject& {
      GameObject& o = engine.createObject("Player");
      o.setTag("Player");
      o.transform().localPosition = at;
      return o;
    });
  }
  CameraFollow& camera(Vec3 at = {}, float damp = 3) {
    return engine.build([&]() -> CameraFollow& {
      GameObject& o = engine.createObject("GameCamera");
      o.transform().localPosition = at;
      auto& follow = o.addComponent<CameraFollow>();
      follow.DampX = follow.DampY = follow.DampZ = damp;
      return follow;
    });
  }
  BoxCollider& area(float x) {
    return engine.build([&]() -> BoxCollider& {
      GameObject& o = engine.createObject("WaveArea");
      o.transform().localPosition = {x, 0, 0};
      return o.addComponent<BoxCollider>();
    });
  }
  static Vec3 at(const CameraFollow& c) { return c.transform().position(); }
};

void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// Notes where the camera is when its own start hook has run, before any follow step.
class StartProbe : public Component {
 public:
  Handle<Transform> watched;
  Vec3 seen;

 protected:
  void start() override { seen = watched->position(); }
};

TEST_F(CameraFollowTest, SnapsToThePlayerAtStartWithoutLimitsOrOffset) {
  player({3, 1, 2});
  auto& cam = camera({20, 20, 20});
  cam.AdditionalOffset = {1, 1, 1};
  auto& probe = engine.build([&]() -> StartProbe& { return engine.createObject("Probe").addComponent<StartProbe>(); });
  probe.watched = &cam.transform();
  engine.tick();
  expectNear(probe.seen, {3, 1 - 5, 2 + 5});
  EXPECT_EQ(cam.target.get(), &engine.findWithTag("Player")->transform());
}

TEST_F(CameraFollowTest, WithTheDefaultLimitsItsXStaysAtZeroPlusTheOffset) {
  GameObject& p = player({4, 0, 0});
  auto& cam = camera();
  cam.AdditionalOffset = {0.5f, 0, 0};
  frames(120);
  p.transform().localPosition = {-6, 0, 0};
  frames(120);
  EXPECT_NEAR(at(cam).x, 0.5f, 1e-4f);
}

TEST_F(CameraFollowTest, WithoutDepthFollowItsZIsTheFixedDistance) {
  GameObject& p = player({0, 0, 3});
  auto& cam = camera({}, 100);
  cam.distanceToTarget = 7;
  frames(2);
  p.transform().localPosition = {0, 0, -2};
  frames(30);
  EXPECT_FLOAT_EQ(at(cam).z, 7);
  cam.FollowZAxis = true;
  frames(30);
  EXPECT_NEAR(at(cam).z, -2 + 7, 1e-4f);
}

TEST_F(CameraFollowTest, GlidesByDampingTimesFrameTimeAndNeverOvershoots) {
  GameObject& p = player({0, 0, 0});
  auto& cam = camera();
  cam.MinLeft = 100;
  cam.MaxRight = -100;
  frames(1);
  p.transform().localPosition = {6, 0, 0};
  frames(1);
  EXPECT_NEAR(at(cam).x, 6 * (3.0f / 60.0f), 1e-4f);
  cam.DampX = 1000;  // the factor is clamped to 1: it lands on the target, not beyond
  frames(1);
  EXPECT_NEAR(at(cam).x, 6, 1e-4f);
}

TEST_F(CameraFollowTest, KeepsXBetweenItsLimits) {
  struct Case {
    float targetX, maxRight, minLeft, expected;
  };
  const Case cases[] = {
      {10, -4, 4, 4},     // beyond MinLeft (the screen's left)
      {-10, -4, 4, -4},   // beyond MaxRight
      {1.5f, -4, 4, 1.5f},
  };
  GameObject& p = player({});
  auto& cam = camera({}, 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targetX);
    p.transform().localPosition = {c.targetX, 0, 0};
    cam.MaxRight = c.maxRight;
    cam.MinLeft = c.minLeft;
    frames(2);
    EXPECT_NEAR(at(cam).x, c.expected, 1e-4f);
  }
}

TEST_F(CameraFollowTest, TheWaveAreaGivesTheLowerBoundUntilItGoesAndThenTheFlagStaysOff) {
  GameObject& p = player({-10, 0, 0});
  auto& cam = camera({}, 1000);
  cam.MaxRight = -8;
  cam.MinLeft = 8;
  BoxCollider& first = area(-3);
  cam.CurrentAreaCollider = &first;
  cam.AreaColliderViewOffset = 0.5f;
  cam.UseWaveAreaCollider = true;
  frames(3);
  EXPECT_NEAR(at(cam).x, -2.5f, 1e-4f);

  // With a collider set but the flag off, the scene's own limits apply.
  cam.UseWaveAreaCollider = false;
  frames(2);
  EXPECT_NEAR(at(cam).x, -8, 1e-4f);

  cam.UseWaveAreaCollider = true;
  engine.destroy(first.gameObject());
  frames(2);
  EXPECT_FALSE(cam.UseWaveAreaCollider);
  EXPECT_NEAR(at(cam).x, -8, 1e-4f);

  cam.CurrentAreaCollider = &area(-1);  // a new area does not switch the flag back on
  frames(2);
  EXPECT_FALSE(cam.UseWaveAreaCollider);
  EXPECT_NEAR(at(cam).x, -8, 1e-4f);
  (void)p;
}

TEST_F(CameraFollowTest, WithoutAPlayerAtStartItNeverMoves) {
  auto& cam = camera({1, 2, 3});
  frames(5);
  player({5, 5, 5});  // too late: the target is looked for once, at start
  frames(30);
  expectNear(at(cam), {1, 2, 3});
  EXPECT_FALSE(cam.target);
}

TEST_F(CameraFollowTest, SettlesAtTheTargetPlusTheOffsetWhateverTheFrameRate) {
  player({2, 1, 0});
  auto& cam = camera();
  cam.MinLeft = 100;
  cam.MaxRight = -100;
  cam.FollowZAxis = true;
  cam.AdditionalOffset = {0.5f, 0.25f, -1};
  frames(600);
  expectNear(at(cam), {2 + 0.5f, 1 - 5 + 0.25f, 0 + 5 - 1}, 1e-3f);
}

TEST_F(CameraFollowTest, LooksAlongMinusZPitchedUpWithMinusXAsItsRight) {
  player({});
  auto& cam = camera();
  frames(2);
  const float pitch = 2 * std::atan(10.0f / 180.0f);  // 6.36°
  expectNear(cam.transform().forward(), {0, std::sin(pitch), -std::cos(pitch)});
  expectNear(cam.transform().right(), {-1, 0, 0});
  EXPECT_NEAR(pitch * 180 / 3.14159265f, 6.36f, 0.01f);
}

}  // namespace
}  // namespace qv::test
