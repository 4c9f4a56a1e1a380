// Camera shake and slow motion.
#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/combat/units/cam_shake.h"
#include "game/combat/units/cam_slow_motion_delay.h"
#include "game/combat/units/game_settings.h"
#include "support/engine_fixture.h"

namespace qv::test {
namespace {

class UnitsCameraEffects : public EngineTest {
 protected:
  UnitsCameraEffects() {
    camera = &engine.createObject("Main Camera");
    shake = &camera->addComponent<CamShake>();
    slow = &camera->addComponent<CamSlowMotionDelay>();
    // The curve's value is the shake parameter itself: the offset tells where it sampled.
    shake->camShakeX = AnimationCurve::linear(0, 0, 1, 1);
    shake->camShakeY = AnimationCurve::constant(1);
    shake->camShakeZ = AnimationCurve::constant(0);
  }
  Vec3 offset() const { return camera->transform().localPosition; }

  GameObject* camera = nullptr;
  CamShake* shake = nullptr;
  CamSlowMotionDelay* slow = nullptr;
};

TEST_F(UnitsCameraEffects, ShakeLastsTimeSquaredAndSamplesTheCurvesUpToTime) {
  struct Case {
    float time;
    int frames;       // 60 a second: time² seconds
    float lastSample;  // the largest parameter sampled, just under `time`
  };
  frames(1);  // a frame time to step by
  for (const Case& c : {Case{0.5f, 15, 14.0f / 30.0f}, Case{1.0f, 60, 59.0f / 60.0f}}) {
    SCOPED_TRACE(c.time);
    shake->time = c.time;
    shake->Shake(1);
    float largest = offset().x;
    int shaking = 0;
    while (offset() != Vec3::zero() && shaking < 200) {
      largest = std::max(largest, offset().x);
      frames(1);
      ++shaking;
    }
    EXPECT_NEAR(shaking, c.frames, 1);
    EXPECT_NEAR(largest, c.lastSample, 0.035f);  // within one step of the parameter
    EXPECT_EQ(offset(), Vec3::zero());
  }
}

TEST_F(UnitsCameraEffects, TwoShakesInOneFrameBothRunTheLaterWinsAndTheCameraEndsAtZero) {
  frames(1);
  shake->Shake(1);
  shake->Shake(3);
  std::vector<float> ys{offset().y};
  frames(1);
  shake->Shake(2);  // one more, a frame later: it outlasts the others
  for (int i = 0; i < 30; ++i) {
    ys.push_back(offset().y);
    frames(1);
  }
  EXPECT_FLOAT_EQ(ys[0], 3.0f);  // started last, wrote last
  EXPECT_FLOAT_EQ(ys[1], 2.0f);  // the newest runs last every frame after
  // The first two end a frame before the third, which overwrites their zero.
  const auto zeroAt = std::find(ys.begin(), ys.end(), 0.0f) - ys.begin();
  EXPECT_NEAR(zeroAt, 16, 1);
  for (size_t i = 1; i < static_cast<size_t>(zeroAt); ++i) EXPECT_FLOAT_EQ(ys[i], 2.0f) << i;
  for (size_t i = static_cast<size_t>(zeroAt); i < ys.size(); ++i) EXPECT_EQ(ys[i], 0.0f) << i;
  EXPECT_EQ(offset(), Vec3::zero());
  EXPECT_FALSE(shake->isRoutineRunning("DoShake"));
}

TEST_F(UnitsCameraEffects, RandomSignsFlipAxesPerShake) {
  shake->randomize = true;
  shake->multiplier = 2;
  std::vector<float> signs;
  for (int i = 0; i < 12; ++i) {
    shake->Shake(1);
    signs.push_back(offset().y);
    frames(20);
  }
  EXPECT_THAT(signs, ::testing::Each(::testing::AnyOf(2.0f, -2.0f)));
  EXPECT_THAT(signs, ::testing::Contains(2.0f));
  EXPECT_THAT(signs, ::testing::Contains(-2.0f));
}

TEST_F(UnitsCameraEffects, SlowMotionLastsItsRealDurationAtAnyScaleThenRestoresTheNormalScale) {
  struct Case {
    float slowScale;
    std::shared_ptr<GameSettings> settings;
    double restored;
  };
  auto settings = std::make_shared<GameSettings>();
  settings->timeScale = 0.8f;
  const Case cases[] = {
      {0.2f, nullptr, 1.0},   // no "GameSettings": 1.0
      {0.05f, nullptr, 1.0},
      {0.0f, nullptr, 1.0},   // frozen game time; the real-time wait goes on
      {0.2f, settings, 0.8},  // the configured normal scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slowScale);
    engine.resources().clear();
    if (c.settings) engine.resources().add(std::string(GameSettings::kResourceName), c.settings);
    engine.time().setTimeScale(1.0);
    slow->slowMotionTimeScale = c.slowScale;
    slow->StartSlowMotionDelay(0.2f);
    int slowed = 0;
    while (engine.time().timeScale() == c.slowScale && slowed < 100) {
      frames(1);
      ++slowed;
    }
    EXPECT_EQ(slowed, 12);  // 0.2 s of 1/60 s frames
    EXPECT_FLOAT_EQ(static_cast<float>(engine.time().timeScale()), static_cast<float>(c.restored));
  }
}

TEST_F(UnitsCameraEffects, NewSlowMotionAbandonsTheRunningOneAndRestoresAtItsOwnEnd) {
  slow->StartSlowMotionDelay(0.5f);
  frames(6);
  slow->slowMotionTimeScale = 0.1f;
  slow->StartSlowMotionDelay(0.2f);
  frames(11);
  EXPECT_FLOAT_EQ(static_cast<float>(engine.time().timeScale()), 0.1f);
  frames(1);
  EXPECT_EQ(engine.time().timeScale(), 1.0);
  frames(30);  // the first one's end never comes
  EXPECT_EQ(engine.time().timeScale(), 1.0);
}

}  // namespace
}  // namespace qv::test
