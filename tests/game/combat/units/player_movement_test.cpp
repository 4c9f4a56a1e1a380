// The player's movement: walking and turning, walls and the view's edge, the jump and its
// landing, requests that wait for a movement state, and the lines logged for missing parts.
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "game/combat/units/player_arena.h"
#include "game/combat/units/unit_animator.h"
#include "platform/log.h"
#include "platform/render.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

class UnitsPlayerMovement : public PlayerArena {
 protected:
  UnitsPlayerMovement() {
    engine.destroy(enemy->gameObject());  // a clear floor
    frames(1);
  }
  /// The fighter's yaw in degrees, 0..180 either way round.
  float yawDegrees() const {
    const Vec3 f = player->transform().forward();
    return std::abs(std::atan2(f.x, f.z)) * 180.0f / std::numbers::pi_v<float>;
  }
  void addWall(float x) {
    engine.build([&]() -> GameObject& {
      GameObject& wall = engine.createObject("Wall");
      wall.setLayer(Layers::Environment);
      wall.transform().localPosition = {x, 1, 0};
      wall.addComponent<BoxCollider>().size = {0.2f, 2, 10};
      return wall;
    });
  }
};

TEST_F(UnitsPlayerMovement, WalkingMovesAlongTheStickAndTurnsGraduallyToFaceIt) {
  // Screen-left and up: world +x and -z. (The combat side sets a walker back to IDLE every
  // frame; each input event makes it WALK again.)
  stick({-1, 1});
  EXPECT_EQ(state(), UNITSTATE::WALK);
  frames(1);
  EXPECT_EQ(movement().currentDirection, DIRECTION::Left);
  EXPECT_NEAR(yawDegrees(), 15.0f * 180 / std::numbers::pi_v<float> / 60, 0.1f);  // one frame's turn
  hold({-1, 1}, 11);
  EXPECT_LT(yawDegrees(), 179.0f);
  hold({-1, 1}, 2);
  EXPECT_NEAR(yawDegrees(), 180.0f, 0.01f);  // a half turn in about 0.21 s
  EXPECT_NEAR(body().velocity().x, 3.0f, 1e-3f);
  EXPECT_NEAR(body().velocity().z, -1.5f, 1e-3f);

  hold({0, 0}, 2);
  stick({0, 0});
  EXPECT_EQ(state(), UNITSTATE::IDLE);
  EXPECT_NEAR(body().velocity().x, 0, 1e-3f);
  EXPECT_EQ(movement().currentDirection, DIRECTION::Left);  // no horizontal input keeps the facing
}

TEST_F(UnitsPlayerMovement, AWallAheadStopsTheWalkButNotGravity) {
  addWall(2.5f);
  hold({-0.7071f, 0.7071f}, 120);
  stick({-0.7071f, 0.7071f});
  EXPECT_EQ(state(), UNITSTATE::IDLE);
  EXPECT_GT(position().x, 1.5f);
  EXPECT_LT(position().x, 2.1f);  // the probe stops it short of touching
  EXPECT_EQ(movement().fixedVelocity.x, 0);
  EXPECT_EQ(movement().fixedVelocity.z, 0);
  EXPECT_LT(movement().fixedVelocity.y, 0);
  // Walking away is free.
  hold({1, 0}, 10);
  stick({1, 0});
  EXPECT_EQ(state(), UNITSTATE::WALK);
}

TEST_F(UnitsPlayerMovement, TheViewsEdgeStopsTheWalkAndUpOrDownPullAlongTheCameraLine) {
  GameObject& cam = engine.build([&]() -> GameObject& {
    GameObject& o = engine.createObject("Camera");
    o.transform().localPosition = {0, 1, 5};
    o.transform().localRotation = Quat::axisAngle(Vec3::up(), 180);  // looking along -z
    o.addComponent<Camera>();
    return o;
  });
  frames(1);
  hold({-1, 0}, 180);
  stick({-1, 0});
  // The box one unit ahead has left the view (its edge is about 5.1 units out at this depth).
  EXPECT_EQ(state(), UNITSTATE::IDLE);
  EXPECT_GT(position().x, 3.9f);
  EXPECT_LT(position().x, 4.6f);
  EXPECT_FALSE(movement().PlayerInsideCamViewArea());

  stick({0, 1});
  const Vec3 own = position(), camera = cam.transform().position();
  EXPECT_NEAR(movement().fixedVelocity.x, own.x - camera.x, 1e-4f);
  EXPECT_NEAR(movement().fixedVelocity.z, own.z - camera.z, 1e-4f);
  stick({0, -1});
  EXPECT_NEAR(movement().fixedVelocity.x, camera.x - own.x, 1e-4f);
}

TEST_F(UnitsPlayerMovement, AJumpTakesOffLandsAndPausesBeforeIdle) {
  auto* link = player->getComponent<PlayerUnitLink>();
  ASSERT_NE(link, nullptr);
  press(INPUTACTION::JUMP);
  EXPECT_EQ(state(), UNITSTATE::JUMPING);
  EXPECT_TRUE(link->linkJumpInProgress());
  EXPECT_EQ(link->linkPlayerCurrentState(), UNITSTATE::JUMPING);
  frames(20);
  EXPECT_GT(position().y, 1.0f);
  press(INPUTACTION::JUMP);  // no second jump in the air
  EXPECT_EQ(state(), UNITSTATE::JUMPING);

  ASSERT_TRUE(runUntil([&] { return state() == UNITSTATE::LAND; }, 200));
  EXPECT_FALSE(link->linkJumpInProgress());
  EXPECT_LT(position().y, 0.1f);
  hold({1, 0}, 3);  // the landing pause takes no walking
  EXPECT_EQ(state(), UNITSTATE::LAND);
  seconds(0.1);
  EXPECT_EQ(state(), UNITSTATE::IDLE);
}

TEST_F(UnitsPlayerMovement, AJumpPressDuringAnAttackIsIgnored) {
  press(INPUTACTION::PUNCH);
  press(INPUTACTION::JUMP);
  EXPECT_EQ(state(), UNITSTATE::PUNCH);
  EXPECT_FALSE(movement().jumpInProgress);
}

TEST_F(UnitsPlayerMovement, AHitOnLandingKeepsItsStateThroughTheLandingPause) {
  press(INPUTACTION::JUMP);
  ASSERT_TRUE(runUntil([&] { return state() == UNITSTATE::LAND; }, 200));
  combat().Hit(attackBy(*player));  // the attacker's side does not matter here
  ASSERT_EQ(state(), UNITSTATE::HIT);
  seconds(movement().landRecoveryTime + 0.05);
  EXPECT_EQ(state(), UNITSTATE::HIT);
  seconds(combat().hitRecoveryTime);
  EXPECT_EQ(state(), UNITSTATE::IDLE);
}

TEST_F(UnitsPlayerMovement, AVelocityRequestedOutsideTheMovementStatesWaitsForOne) {
  setState(UNITSTATE::HIT);
  movement().SetVelocity({2, 0, 0});
  frames(4);
  EXPECT_NEAR(body().velocity().x, 0, 1e-3f);
  EXPECT_TRUE(movement().updateVelocity);
  setState(UNITSTATE::IDLE);
  frames(2);
  EXPECT_NEAR(body().velocity().x, 2, 1e-3f);
  EXPECT_FALSE(movement().updateVelocity);
}

// Missing parts are error lines when the scene starts: the first one only for the movement,
// each one for the combat.
TEST(UnitsPlayerStart, MissingPartsAreLoggedAndTheUnitRunsOn) {
  resetAllSingletons();
  Engine engine;
  LogCapture logs;
  engine.build([&]() -> GameObject& {
    GameObject& bare = engine.createObject("Bare");
    bare.addComponent<PlayerMovement>();
    bare.addComponent<PlayerCombat>();
    GameObject& half = engine.createObject("Half");
    engine.createObject("Model", &half.transform()).addComponent<UnitAnimator>();
    half.addComponent<Rigidbody>();
    half.addComponent<UnitState>();
    half.addComponent<PlayerMovement>();
    half.addComponent<PlayerCombat>();
    return bare;
  });
  engine.tick();
  std::vector<std::string> errors;
  for (const auto& line : logs.lines())
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  EXPECT_THAT(errors, ::testing::UnorderedElementsAre(
                          "No animator found inside Bare", "No player animator found inside Bare",
                          "No playerState component found on Bare", "No rigidbody component found on Bare",
                          "No Capsule Collider found on Half"));
  InputManager::InputEvent({1, 0});
  InputManager::CombatInputEvent(INPUTACTION::PUNCH);
  engine.tick();
  resetAllSingletons();
}

}  // namespace
}  // namespace qv::test
