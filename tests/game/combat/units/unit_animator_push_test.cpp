// The animation bridge's push-back of the unit's body.
#include <gmock/gmock.h>

#include <vector>

#include "game/combat/units/unit_animator.h"
#include "platform/physics.h"
#include "support/engine_fixture.h"

namespace qv::test {
namespace {

/// Writes down the root's horizontal velocity at every physics step, as the body will move.
class VelocityProbe : public Component {
 public:
  std::vector<float> xs;
  Rigidbody* body = nullptr;
  void fixedUpdate() override { xs.push_back(body->velocity().x); }
};

class UnitsAnimatorPush : public EngineTest {};

TEST_F(UnitsAnimatorPush, PushBackKeepsTheFacingItStartedWithAndEasesOutWithinAnEighthOfASecond) {
  GameObject* root = &engine.createObject("Brute");
  UnitAnimator& bridge = engine.createObject("Model", &root->transform()).addComponent<UnitAnimator>();
  auto& body = root->addComponent<Rigidbody>();
  body.useGravity = false;
  auto& probe = root->addComponent<VelocityProbe>();
  probe.body = &body;
  frames(1);
  probe.xs.clear();

  bridge.currentDirection = DIRECTION::Left;
  bridge.AddForce(-5);  // a negative force pushes towards −d: here world −x
  frames(2);
  bridge.SetDirection(DIRECTION::Right);  // the unit turns during the push
  frames(20);
  EXPECT_FALSE(bridge.isRoutineRunning("AddForceCoroutine"));

  // The first written velocity is the full force; it then eases out towards the (zero)
  // vertical velocity, always along the first facing.
  std::vector<float> pushes;
  for (float x : probe.xs)
    if (x != 0 && (pushes.empty() || x != pushes.back())) pushes.push_back(x);
  ASSERT_GE(pushes.size(), 6u);
  EXPECT_FLOAT_EQ(pushes.front(), -5.0f);
  for (size_t i = 1; i < pushes.size(); ++i) {
    EXPECT_LT(pushes[i], 0.0f) << i;
    EXPECT_GT(pushes[i], pushes[i - 1]) << i;
  }
  EXPECT_LE(pushes.size(), 7u);  // t grows by 0.02 × 8 a step: seven steps reach 1
}

}  // namespace
}  // namespace qv::test
