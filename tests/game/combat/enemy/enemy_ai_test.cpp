// The opponent's decisions: range bands, the decision table, the depth spread, and death.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "enemy_arena.h"
#include "game/combat/enemy/enemy_manager.h"
#include "game/services/trace_capture.h"

namespace qv::test {
namespace {

class EnemyAITest : public EnemyArena {
 protected:
  /// The arena with the player at `playerAt` and the opponent at the origin, started.
  void setUp(Vec3 playerAt, float floorMaxX = 10) {
    floor(-10, floorMaxX);
    target = &player(playerAt);
    ai = &enemy();
    // The unit starts in this frame, so whatever a test sets afterwards changes a unit that is
    // already running.
    frames(1);
  }
  StandInPlayer* target = nullptr;
  EnemyAI* ai = nullptr;
};

TEST_F(EnemyAITest, TheRangeBandFollowsTheDistancesAlongAndAcrossTheFightingLine) {
  setUp({5, 0, 0});
  struct Case {
    Vec3 at;
    RANGE band;
  };
  for (const Case& c : {Case{{1.0f, 0, 0.5f}, RANGE::ATTACKRANGE}, Case{{-1.4f, 0, 0}, RANGE::ATTACKRANGE},
                        Case{{1.0f, 0, 1.5f}, RANGE::CLOSERANGE}, Case{{1.0f, 0, -1.0f}, RANGE::CLOSERANGE},
                        Case{{2.9f, 0, 0}, RANGE::CLOSERANGE}, Case{{3.0f, 0, 0}, RANGE::MIDRANGE},
                        Case{{-4.4f, 0, 0}, RANGE::MIDRANGE}, Case{{4.0f, 0, 2.5f}, RANGE::FARRANGE},
                        Case{{6.0f, 0, 0}, RANGE::FARRANGE}}) {
    SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.z));
    target->transform().setPosition(c.at);
    EXPECT_EQ(ai->GetDistanceToTarget(), c.band);
    // No frame runs in this loop, so the call itself must refresh the stored distance. That is the
    // full length, about 1.118 for the first case, although the band comes from the separate axes.
    EXPECT_NEAR(ai->distance, c.at.length(), 1e-4);
  }
  ai->target.reset();
  // A lost target reads as the farthest band, so code that uses the band needs no case of its own
  // for it.
  EXPECT_EQ(ai->GetDistanceToTarget(), RANGE::FARRANGE);
}

TEST_F(EnemyAITest, AnEngagingUnitWalksInAtOneAlongAndOneAndAHalfAcrossInsteadOfAttacking) {
  setUp({1.0f, 0, 1.5f});
  ai->enableAI = true;
  frames(1);  // sees the target
  EXPECT_TRUE(ai->targetSpotted);
  frames(1);  // decides
  EXPECT_EQ(ai->range, RANGE::CLOSERANGE);
  EXPECT_EQ(ai->enemyState, UNITSTATE::WALK);
  // The direction from the origin to (1.0, 0, 1.5) has a z to x ratio of 1.5; any depth offset
  // would change that ratio.
  EXPECT_EQ(ai->ZSpread, 0.0f);
  // Straight for the target's depth: no offset.
  EXPECT_NEAR(ai->moveDirection.z / ai->moveDirection.x, 1.5f, 1e-3);
  EXPECT_EQ(firedAttack(*ai), "");
}

TEST_F(EnemyAITest, InAttackRangeWithAPitAheadAnEngagingUnitNeitherAttacksNorMoves) {
  setUp({3.0f, 0, 0}, 0.5f);  // the floor ends half a unit in front
  ai->enableAI = true;
  // The target is still in the middle band here, so the unit gets to notice the edge before an
  // attack is possible at all.
  runFor(0.2);
  EXPECT_TRUE(ai->cliffSpotted);
  target->transform().setPosition({1.0f, 0, 0});
  const Vec3 before = ai->transform().position();
  runFor(2.0);  // longer than the attack interval
  EXPECT_EQ(ai->range, RANGE::ATTACKRANGE);
  // Zero is the value from the start, so the unit has not struck once.
  EXPECT_EQ(ai->lastAttackTime, 0.0f);
  EXPECT_NE(ai->enemyState, UNITSTATE::ATTACK);
  EXPECT_NEAR(distance(ai->transform().position(), before), 0, 0.01f);
  EXPECT_TRUE(target->hits.empty());
}

TEST_F(EnemyAITest, InAttackRangeItStrikesAtMostOncePerIntervalAndAHitPostponesTheNextStrike) {
  setUp({1.0f, 0, 0});
  ai->enableAI = true;
  std::vector<double> starts;
  float last = ai->lastAttackTime;
  // Strikes are found by polling: after each tick, a changed lastAttackTime counts as one strike.
  // Because `last` lives outside the lambda, a later call goes on from the last value seen.
  auto watch = [&](double seconds) {
    const double end = engine.time().time() + seconds;
    while (engine.time().time() < end) {
      engine.tick();
      if (ai->lastAttackTime != last) starts.push_back(last = ai->lastAttackTime);
    }
  };
  watch(6);
  // Stops the test here if there were too few strikes, since the next lines index into the list.
  ASSERT_GE(starts.size(), 3u);
  EXPECT_GT(starts[0], ai->attackInterval);  // measured from 0 at the start
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_GT(starts[i] - starts[i - 1], ai->attackInterval) << i;
  // Its blows land on the player through the clips' impact frames.
  ASSERT_FALSE(target->hits.empty());
  EXPECT_EQ(target->hits[0].inflictor, &ai->gameObject());

  // Taking a hit restarts the wait.
  ASSERT_TRUE(runUntil([&] { return ai->enemyState == UNITSTATE::IDLE; }, 3));
  ai->Hit(attack("Punch1", 1, &target->gameObject()));
  const double hitAt = engine.time().time();
  starts.clear();
  // The hit itself moves lastAttackTime, so the new value is taken as the baseline; otherwise the
  // next watch would count the hit as a strike.
  last = ai->lastAttackTime;
  watch(3);
  ASSERT_FALSE(starts.empty());
  EXPECT_GT(starts[0] - hitAt, ai->attackInterval);
}

TEST_F(EnemyAITest, SwitchedOffOrWithoutATargetTheUnitIsHeldIdle) {
  setUp({1.0f, 0, 0});
  // The first pass has a target but the AI off, the second has the AI on but no target. Either
  // lack alone must be enough to hold the unit.
  for (bool withTarget : {true, false}) {
    ai->enableAI = withTarget ? false : true;
    if (!withTarget) ai->target.reset();
    // Set again on each pass, so that IDLE afterwards can only come from the frame that follows.
    ai->enemyState = UNITSTATE::WALK;
    frames(1);
    EXPECT_EQ(ai->enemyState, UNITSTATE::IDLE);
    EXPECT_EQ(clips(*ai).getFloat("MovementSpeed"), 0.0f);
  }
}

// With three units and a multiplier of 3 the outer offsets would be −1.8 and +1.8. The last is
// expected at 1.3 while the first stays at −1.8, so the limit works on the positive side only.
TEST_F(EnemyAITest, TheDepthSpreadPlacesOneEnemyOnTheLineAndThreeAroundIt) {
  floor();
  player({3, 0, 0});
  struct Case {
    int enemies;
    float multiplier;
    std::vector<float> spread;  // in start order
  };
  // r = 0.3: the offsets are −2, 0, +2 × multiplier × r; above the attack range they are held
  // just inside it.
  for (const Case& c : {Case{1, 2.0f, {0}}, Case{3, 2.0f, {-1.2f, 0, 1.2f}}, Case{3, 3.0f, {-1.8f, 0, 1.3f}}}) {
    SCOPED_TRACE(std::to_string(c.enemies) + " x " + std::to_string(c.multiplier));
    // The list is shared by the whole class, so it is emptied before this case's units join it.
    EnemyManager::enemyList.get().clear();
    std::vector<EnemyAI*> units;
    for (int i = 0; i < c.enemies; ++i) {
      units.push_back(&enemy({-2.0f * static_cast<float>(i), 0, 0}));
      units.back()->zSpreadMultiplier = c.multiplier;
    }
    frames(1);
    // After the first frame ZSpread holds the unit's place in the start order (0, 1, 2); the real
    // offset replaces it within the 0.15 seconds that follow.
    for (int i = 0; i < c.enemies; ++i) EXPECT_EQ(units[static_cast<size_t>(i)]->ZSpread, static_cast<float>(i));
    runFor(0.15);
    for (size_t i = 0; i < units.size(); ++i) EXPECT_NEAR(units[i]->ZSpread, c.spread[i], 1e-5) << i;
    // A single enemy engages: up to three may.
    EnemyManager::SetEnemyTactics();
    for (EnemyAI* u : units) EXPECT_EQ(u->enemyTactic, ENEMYTACTIC::ENGAGE);
    for (EnemyAI* u : units) engine.destroy(u->gameObject());
    frames(1);
  }
}

// ---------------------------------------------------------------------------------------------
// Death

TEST_F(EnemyAITest, DeathSwitchesTheUnitOffTakesItOffTheListsAndTheLayersAnnouncesItOnceAndRemovesIt) {
  setUp({1.0f, 0, 0});
  TraceCapture trace;
  // This also switches the AI on, which gives the later check that death switched it off something
  // to prove.
  actionsOnly(*ai);
  int died = 0, destroyed = 0;
  ai->onEnemyDied.add([&](GameObject*) { ++died; });
  EnemyActions::OnUnitDestroy.add([&](GameObject* g) {
    EXPECT_EQ(g, &ai->gameObject());
    ++destroyed;
  });
  // A pending call for the death to cancel.
  ai->invoke("Ready", 1);
  // The handle turns false once the object is gone, so it can still be asked at the end, when `ai`
  // may no longer be used.
  Handle<GameObject> unit = ai->gameObject();

  // The damage goes straight to the health system, not through Hit. The checks below run without a
  // frame in between, so the whole death has to happen inside this call.
  ai->gameObject().getComponent<HealthSystem>()->SubstractHealth(100);
  EXPECT_TRUE(ai->isDead);
  EXPECT_FALSE(ai->enableAI);
  EXPECT_FALSE(ai->isInvoking("Ready"));
  EXPECT_TRUE(clips(*ai).getBool("isDead"));
  EXPECT_TRUE(fired(*ai, "Death"));
  EXPECT_EQ(ai->enemyState, UNITSTATE::DEATH);
  EXPECT_EQ(ai->fixedVelocity, Vec3::zero());
  const auto& list = EnemyManager::enemyList.get();
  EXPECT_EQ(std::find(list.begin(), list.end(), unit), list.end());
  // A std::function, because the lambda has to call itself to reach the children; the layer is
  // held by each object separately.
  std::function<void(Transform&)> allDefault = [&](Transform& t) {
    EXPECT_EQ(t.gameObject().layer(), Layers::Default) << t.gameObject().name();
    for (Transform* child : t.children()) allDefault(*child);
  };
  allDefault(ai->transform());
  EXPECT_TRUE(ai->isRoutineRunning("FlickerCoroutine"));
  EXPECT_EQ(died, 1);
  EXPECT_EQ(destroyed, 1);

  // Later blows and "Death" messages change nothing; the flicker goes on.
  ai->gameObject().getComponent<HealthSystem>()->SubstractHealth(1);
  ai->Hit(attack("Punch1", 1, &target->gameObject()));
  EXPECT_EQ(died, 1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(ai->isRoutineRunning("FlickerCoroutine"));

  // From the next frame the switched-off unit reads IDLE again, still dead to the animator.
  frames(1);
  EXPECT_EQ(ai->enemyState, UNITSTATE::IDLE);
  EXPECT_TRUE(clips(*ai).getBool("isDead"));

  // Two seconds before the flicker, two of it, and the unit is gone.
  runFor(3.8);
  // One frame and 3.8 seconds are still short of the four in all; the next 0.4 carry the time past
  // them.
  EXPECT_TRUE(unit);
  runFor(0.4);
  EXPECT_FALSE(unit);

  std::vector<std::string> events;
  for (const auto& line : trace.lines("combat")) events.push_back(line["event"]);
  // The match is exact, so the blows dealt after the death must not have been traced either.
  EXPECT_THAT(events, ::testing::ElementsAre("death"));
}

TEST_F(EnemyAITest, KilledWhileLyingTheGroundHitPlaysInsteadOfTheDeathAndNoStandUpFollows) {
  setUp({1.0f, 0, 0});
  actionsOnly(*ai);
  ai->KnockdownTimeout = 0.3f;
  ai->enemyState = UNITSTATE::KNOCKDOWNGROUNDED;
  int died = 0;
  ai->onEnemyDied.add([&](GameObject*) { ++died; });
  DamageObject d = attack("GroundPunch", 100, &target->gameObject());
  d.isGroundAttack = true;
  ai->Hit(d);
  EXPECT_EQ(died, 1);
  EXPECT_TRUE(ai->isRoutineRunning("GroundHit"));
  EXPECT_TRUE(fired(*ai, "GroundHit"));
  EXPECT_FALSE(fired(*ai, "Death"));
  // Runs past the 0.3 second timeout, the moment at which a surviving unit would begin to stand
  // up.
  runFor(0.4);
  EXPECT_FALSE(fired(*ai, "StandUp"));
  EXPECT_TRUE(ai->isInvoking("Ready"));
}

}  // namespace
}  // namespace qv::test
