// The opponent's actions: the attack draw, combos and single attacks, the hit test, walking with
// its probes, the root-motion transfer and the name draw.
#include <gmock/gmock.h>

#include <set>
#include <string>
#include <vector>

#include "enemy_arena.h"
#include "platform/log.h"
#include "platform/random.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;

/// A seed whose first draw of 0..5 is r.
std::uint64_t seedDrawing(int r) {
  for (std::uint64_t seed = 1;; ++seed)
    if (Random(seed).range(0, 6) == r) return seed;
}

class EnemyActionsTest : public EnemyArena {
 protected:
  EnemyActionsTest() {
    floor();
    target = &player({1.0f, 0, 0});
    ai = &enemy();
    frames(1);
    actionsOnly(*ai);
  }
  StandInPlayer* target = nullptr;
  EnemyAI* ai = nullptr;
};

TEST_F(EnemyActionsTest, TheDrawStartsThePunchComboOnTwoTheKickComboOnFiveAndASingleAttackOtherwise) {
  ai->AttackList = {attack("Kick2", 1)};
  ai->punchComboList = {attack("Punch3", 1)};
  ai->kickComboList = {attack("Kick1", 1)};
  struct Case {
    int r;
    const char* trigger;
    bool punchCombo, kickCombo;
  };
  for (const Case& c : {Case{0, "Kick2", false, false}, Case{1, "Kick2", false, false}, Case{2, "Punch3", true, false},
                        Case{3, "Kick2", false, false}, Case{4, "Kick2", false, false}, Case{5, "Kick1", false, true}}) {
    SCOPED_TRACE(c.r);
    ai->isInCombo = ai->isPunchCombo = ai->isKickCombo = false;
    Random::global().setSeed(seedDrawing(c.r));
    ai->ATTACK();
    EXPECT_EQ(firedAttack(*ai), c.trigger);
    EXPECT_EQ(ai->enemyState, UNITSTATE::ATTACK);
    EXPECT_EQ(ai->isInCombo, c.punchCombo || c.kickCombo);
    EXPECT_EQ(ai->isPunchCombo, c.punchCombo);
    EXPECT_EQ(ai->isKickCombo, c.kickCombo);
    ASSERT_TRUE(ai->lastAttack);
    EXPECT_EQ(ai->lastAttack->inflictor, &ai->gameObject());
  }
}

TEST_F(EnemyActionsTest, AComboOfThreeStepsPlaysThemInOrderAndTheFourthCallEndsItWithoutPlaying) {
  ai->punchComboList = {attack("Punch1", 1), attack("Punch2", 1), attack("Punch3", 1)};
  ai->isInCombo = ai->isPunchCombo = true;
  ai->punchComboCounter = 0;
  std::vector<std::string> played;
  for (int call = 0; call < 4; ++call) {
    ai->ATTACK();
    played.push_back(firedAttack(*ai));
  }
  EXPECT_THAT(played, ElementsAre("Punch1", "Punch2", "Punch3", ""));
  EXPECT_FALSE(ai->isInCombo);
  EXPECT_FALSE(ai->isPunchCombo);
  // The combo's end stands the unit down at the next pass of delayed calls.
  frames(1);
  EXPECT_EQ(ai->enemyState, UNITSTATE::IDLE);
}

TEST_F(EnemyActionsTest, SingleAttacksComeInListOrderAndWrap) {
  ai->AttackList = {attack("Punch1", 1), attack("Kick1", 1), attack("Punch2", 1)};
  ai->punchComboList.clear();  // a combo draw then plays nothing and is left out below
  ai->kickComboList.clear();
  std::vector<std::string> played;
  while (played.size() < 7) {
    ai->ATTACK();
    if (std::string t = firedAttack(*ai); !t.empty()) played.push_back(t);
  }
  EXPECT_THAT(played, ElementsAre("Punch1", "Kick1", "Punch2", "Punch1", "Kick1", "Punch2", "Punch1"));
}

TEST_F(EnemyActionsTest, RandomSingleAttacksNeverRepeatTheLastOneAndAnOnlyEntryIsAlwaysUsed) {
  ai->PickRandomAttack = true;
  ai->punchComboList.clear();
  ai->kickComboList.clear();
  ai->AttackList = {attack("Punch1", 1), attack("Kick1", 1), attack("Punch2", 1)};
  std::vector<std::string> played;
  while (played.size() < 60) {
    ai->ATTACK();
    if (std::string t = firedAttack(*ai); !t.empty()) played.push_back(t);
  }
  for (size_t i = 1; i < played.size(); ++i) EXPECT_NE(played[i], played[i - 1]) << i;
  EXPECT_EQ(std::set<std::string>(played.begin(), played.end()).size(), 3u);

  ai->AttackList = {attack("Kick2", 1)};
  ai->AttackCounter = 0;
  for (int i = 0; i < 6; ++i) {
    ai->ATTACK();
    const std::string t = firedAttack(*ai);
    EXPECT_TRUE(t.empty() || t == "Kick2") << t;
  }
}

TEST_F(EnemyActionsTest, NoAttackStartsOnAFelledOrAirborneTarget) {
  // Felled: the unit faces the target and enters ATTACK, then stands down with nothing played.
  for (UNITSTATE down : {UNITSTATE::KNOCKDOWN, UNITSTATE::KNOCKDOWNGROUNDED}) {
    SCOPED_TRACE(static_cast<int>(down));
    target->state = down;
    ai->TurnToDir(DIRECTION::Right);
    ai->ATTACK();
    EXPECT_EQ(ai->enemyState, UNITSTATE::ATTACK);
    EXPECT_EQ(ai->currentDirection, DIRECTION::Left);  // the target is at greater x
    EXPECT_EQ(firedAttack(*ai), "");
    frames(1);
    EXPECT_EQ(ai->enemyState, UNITSTATE::IDLE);
  }
  // Airborne: nothing changes at all, unless the unit may attack jumping targets.
  target->state = UNITSTATE::JUMPING;
  target->jumping = true;
  ai->ATTACK();
  EXPECT_EQ(ai->enemyState, UNITSTATE::IDLE);
  EXPECT_EQ(firedAttack(*ai), "");
  ai->AttackPlayerAirborne = true;
  ai->ATTACK();
  EXPECT_EQ(ai->enemyState, UNITSTATE::ATTACK);
}

TEST_F(EnemyActionsTest, WithNoSingleAttacksConfiguredTheUnitStandsDown) {
  ai->AttackList.clear();
  ai->punchComboList.clear();
  ai->kickComboList.clear();
  ai->ATTACK();
  frames(1);
  EXPECT_EQ(ai->enemyState, UNITSTATE::IDLE);
}

TEST_F(EnemyActionsTest, TheAttackEndsAfterItsDuration) {
  ai->isInCombo = ai->isPunchCombo = true;
  ai->punchComboList = {attack("Punch1", 1)};
  ai->punchComboList[0].duration = 0.3f;
  ai->ATTACK();
  EXPECT_NEAR(ai->lastAttackTime, engine.time().time(), 1e-6);
  runFor(0.25);
  EXPECT_EQ(ai->enemyState, UNITSTATE::ATTACK);
  runFor(0.1);
  EXPECT_EQ(ai->enemyState, UNITSTATE::IDLE);
}

// ---------------------------------------------------------------------------------------------
// The hit test

class EnemyHitTest : public EnemyArena {};

TEST_F(EnemyHitTest, TheBoxHitsWhatIsInFrontOnTheLayersItMayHitAndNeverTheUnitItself) {
  struct Case {
    const char* name;
    float playerX;
    bool hasAttack;
    bool hitEnemies, hitProps;
    float collDistance;
    size_t playerHits;
    int propHits, otherEnemyHits;
  };
  for (const Case& c : {
           Case{"in front", 1.0f, true, false, false, 0.8f, 1, 0, 0},
           Case{"behind", -1.0f, true, false, false, 0.8f, 0, 0, 0},
           Case{"no attack under way", 1.0f, false, false, false, 0.8f, 0, 0, 0},
           Case{"props only with their flag", 5.0f, true, false, true, 0.8f, 0, 1, 0},
           Case{"props ignored", 5.0f, true, false, false, 0.8f, 0, 0, 0},
           Case{"other enemies with their flag", 5.0f, true, true, false, 0.8f, 0, 0, 1},
           Case{"a box over the unit itself", 5.0f, true, true, false, 0.0f, 0, 0, 0},
       }) {
    SCOPED_TRACE(c.name);
    // The layer mask is taken when the unit starts: a new unit for each case.
    EnemyAI& ai = enemy();
    GameObject* e = &ai.gameObject();
    ai.canHitEnemies = c.hitEnemies;
    ai.canHitDestroyableObjects = c.hitProps;
    StandInPlayer& hits = player({c.playerX, 0, 0});
    GameObject& prop = engine.createObject("Crate");
    prop.setLayer(Layers::DestroyableObject);
    prop.transform().localPosition = {0.9f, 1.2f, 0};
    prop.addComponent<BoxCollider>().size = {0.3f, 0.3f, 0.3f};
    auto& crate = prop.addComponent<StandInProp>();
    EnemyAI& other = enemy({0.9f, 0, 0.8f});
    frames(1);

    ai.currentDirection = DIRECTION::Left;
    if (c.hasAttack) {
      ai.punchComboList = {attack("Punch1", 3)};
      ai.punchComboList[0].collDistance = c.collDistance;
      ai.punchCombo();
    }
    const int ownHp = hp(ai), otherHp = hp(other);
    ai.CheckForHit();
    EXPECT_EQ(hits.hits.size(), c.playerHits);
    if (!hits.hits.empty()) {
      EXPECT_EQ(hits.hits[0].damage, 3);
      EXPECT_EQ(hits.hits[0].inflictor, e);
    }
    EXPECT_EQ(crate.hits, c.propHits);
    EXPECT_EQ(otherHp - hp(other), c.otherEnemyHits * 3);
    EXPECT_EQ(hp(ai), ownHp);
    for (GameObject* o : {e, &hits.gameObject(), &prop, &other.gameObject()}) engine.destroy(*o);
    frames(1);
  }
}

// ---------------------------------------------------------------------------------------------
// Walking

class EnemyWalkTest : public EnemyArena {};

TEST_F(EnemyWalkTest, WalksInOrOutOfItsRangeStandsInTheDeadBandAndStopsAtWallsPitsAndWithoutGround) {
  enum class Ahead { Nothing, Wall, Pit, NoGround };
  struct Case {
    const char* name;
    float targetX, range, margin;
    Ahead ahead;
    int expectedSign;  // of the requested x velocity: +1 towards the target, −1 away, 0 none
  };
  for (const Case& c : {
           Case{"far: walks in", 3.0f, 1.4f, 0, Ahead::Nothing, 1},
           Case{"closer than the range without a band: backs off", 1.3f, 1.4f, 0, Ahead::Nothing, -1},
           Case{"inside the dead band: stands", 2.5f, 3.0f, 1.0f, Ahead::Nothing, 0},
           Case{"below the band: backs off", 1.9f, 3.0f, 1.0f, Ahead::Nothing, -1},
           Case{"wall ahead", 3.0f, 1.4f, 0, Ahead::Wall, 0},
           Case{"pit ahead", 3.0f, 1.4f, 0, Ahead::Pit, 0},
           Case{"wall behind", 1.3f, 1.4f, 0, Ahead::Wall, 0},
           Case{"pit behind", 1.3f, 1.4f, 0, Ahead::Pit, 0},
           Case{"no ground", 3.0f, 1.4f, 0, Ahead::NoGround, 0},
       }) {
    SCOPED_TRACE(c.name);
    // The obstacle is on the side the unit walks to: towards the target (+x) or away from it.
    const bool backing = c.targetX < c.range;
    const float side = backing ? -1.0f : 1.0f;
    std::vector<GameObject*> made;
    auto addBox = [&](const char* name, Vec3 at, Vec3 size) {
      GameObject& o = engine.createObject(name);
      o.setLayer(Layers::Environment);
      o.transform().localPosition = at;
      o.addComponent<BoxCollider>().size = size;
      made.push_back(&o);
    };
    if (c.ahead == Ahead::Pit)
      addBox("Floor", {-side * 4.5f, -0.5f, 0}, {10, 1, 6});  // ends half a unit past the unit
    else if (c.ahead != Ahead::NoGround)
      addBox("Floor", {0, -0.5f, 0}, {20, 1, 6});
    if (c.ahead == Ahead::Wall) addBox("Wall", {side * 0.6f, 1, 0}, {0.2f, 2, 6});
    made.push_back(&player({c.targetX, 0, 0}).gameObject());
    EnemyAI& ai = enemy();
    made.push_back(&ai.gameObject());
    ai.gameObject().getComponent<Rigidbody>()->useGravity = false;  // stays put over missing ground
    frames(1);
    actionsOnly(ai);

    ai.GetDistanceToTarget();
    ai.WalkTo(c.range, c.margin);
    EXPECT_EQ(ai.enemyState, UNITSTATE::WALK);
    EXPECT_TRUE(ai.updateVelocity);
    const float vx = ai.fixedVelocity.x;
    EXPECT_EQ((vx > 0.01f) - (vx < -0.01f), c.expectedSign) << vx;
    if (c.expectedSign == 0) {
      // Standing still along the ground; the vertical velocity goes on falling.
      EXPECT_EQ(ai.fixedVelocity.x, 0.0f);
      EXPECT_EQ(ai.fixedVelocity.z, 0.0f);
      EXPECT_EQ(clips(ai).getFloat("MovementSpeed"), 0.0f);
    } else {
      EXPECT_NEAR(std::abs(vx), c.expectedSign > 0 ? ai.walkSpeed : ai.walkBackwardSpeed, 1e-4);
    }
    for (GameObject* o : made) engine.destroy(*o);
    frames(1);
  }
}

// ---------------------------------------------------------------------------------------------
// Root motion and names

TEST_F(EnemyActionsTest, RootMotionOfTheModelMovesTheUnitAlongMinusItsFacing) {
  // The model's frame faces -x: a lunge of -0.25 there carries the unit towards what it faces.
  Transform& model = ai->animator->transform();
  ASSERT_TRUE(clips(*ai).applyRootMotion);
  for (DIRECTION d : {DIRECTION::Left, DIRECTION::Right}) {
    SCOPED_TRACE(toInt(d));
    ai->currentDirection = d;
    const Vec3 before = ai->transform().position();
    model.localPosition = {-0.25f, 0, 0.1f};
    ai->OnLateUpdate();
    EXPECT_EQ(model.localPosition, Vec3::zero());
    const Vec3 moved = ai->transform().position() - before;
    EXPECT_NEAR(moved.x, 0.25f * toFloat(d), 1e-5);
    EXPECT_NEAR(moved.z, -0.1f * toFloat(d), 1e-5);
  }
}

TEST_F(EnemyActionsTest, TheNameIsDrawnFromTheLinesAndEmptyPiecesAreDrawnAgainUpToAHundredTimes) {
  {
    LogCapture logs;
    EXPECT_EQ(ai->GetRandomName(), "");
    EXPECT_TRUE(logs.has(LogLevel::Debug,
                         "no list of names was found, please create 'EnemyNames.txt' that contains a list of enemy "
                         "names and put it in the 'Resources' folder."));
  }
  // Two-character line endings leave an empty piece between every two names.
  ai->enemyNamesList = std::make_shared<const std::string>("Goro\r\nKenji\r\nSora");
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) names.insert(ai->GetRandomName());
  EXPECT_EQ(names, (std::set<std::string>{"Goro", "Kenji", "Sora"}));

  // Nothing but line ends: a hundred empty draws, then an empty name.
  ai->enemyNamesList = std::make_shared<const std::string>("\r\n\n");
  Random::global().setSeed(7);
  Random same(7);
  EXPECT_EQ(ai->GetRandomName(), "");
  for (int i = 0; i < 100; ++i) same.range(0, 4);
  EXPECT_EQ(Random::global().range(0, 1000), same.range(0, 1000));
}

TEST_F(EnemyActionsTest, RandomScalingKeepsEachValueWithinItsFactorsAndRepeatsWithTheSeed) {
  auto scaled = [&](std::uint64_t seed) {
    Random::global().setSeed(seed);
    EnemyActions& a = *ai;
    a.walkSpeed = a.walkBackwardSpeed = a.attackInterval = a.KnockdownTimeout = a.KnockdownUpForce =
        a.KnockbackForce = 1;
    a.SetRandomValues();
    return std::vector<float>{a.walkSpeed, a.walkBackwardSpeed, a.attackInterval, a.KnockdownTimeout,
                              a.KnockdownUpForce, a.KnockbackForce};
  };
  const std::vector<float> lows{0.8f, 0.8f, 0.7f, 0.7f, 0.8f, 0.7f}, highs{1.2f, 1.2f, 1.5f, 1.5f, 1.2f, 1.5f};
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    const auto v = scaled(seed);
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_GE(v[i], lows[i]) << i;
      EXPECT_LE(v[i], highs[i]) << i;
    }
    EXPECT_EQ(v, scaled(seed));
  }
}

}  // namespace
}  // namespace qv::test
