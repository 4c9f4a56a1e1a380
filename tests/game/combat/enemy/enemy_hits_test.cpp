// The opponent's receiving side: blocking by chance, hit reactions, the killing blow, the
// knock-down with its stand-up, and ground hits on a lying unit.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "enemy_arena.h"
#include "game/combat/enemy/enemy_manager.h"
#include "game/services/trace_capture.h"

namespace qv::test {
namespace {

// Feeds single blows to a started opponent and checks how it takes them, from the block to the
// knock-down and back to its feet. The attacker stands at x = 1 and the unit at the origin, so
// facing it means Left and being pushed away means towards negative x. The fixture clears the AI's
// active states after the first frame, so a state set by hand lasts until the unit's own reactions
// change it. Immediate effects are read right after Hit, while its triggers are still pending;
// recovery and landing need frames to run.
class EnemyHitsTest : public EnemyArena {
 protected:
  EnemyHitsTest() {
    floor();
    attacker = &player({1.0f, 0, 0});
    ai = &enemy();
    frames(1);
    actionsOnly(*ai);
  }
  DamageObject blow(int damage = 2) { return attack("Punch1", damage, &attacker->gameObject()); }

  StandInPlayer* attacker = nullptr;
  EnemyAI* ai = nullptr;
};

// Chances of 100 and 0 take the luck out of the roll. A block needs a state of IDLE, WALK or
// DEFEND and a blow that does not override defence; which way the unit faces makes no difference.
TEST_F(EnemyHitsTest, BlocksByChanceOnlyInItsDefendableStatesAndNeverAnUnblockableOne) {
  struct Case {
    const char* name;
    UNITSTATE state;
    float chance;
    bool overrideDefence;
    DIRECTION facing;  // the attacker is at greater x: Left faces it
    bool blocked;
  };
  for (const Case& c : {
           Case{"idle, always", UNITSTATE::IDLE, 100, false, DIRECTION::Left, true},
           Case{"walking", UNITSTATE::WALK, 100, false, DIRECTION::Left, true},
           Case{"defending", UNITSTATE::DEFEND, 100, false, DIRECTION::Left, true},
           Case{"never", UNITSTATE::IDLE, 0, false, DIRECTION::Left, false},
           Case{"unblockable", UNITSTATE::IDLE, 100, true, DIRECTION::Left, false},
           Case{"from behind too", UNITSTATE::IDLE, 100, false, DIRECTION::Right, true},
           Case{"while reeling", UNITSTATE::HIT, 100, false, DIRECTION::Left, false},
           Case{"while attacking", UNITSTATE::ATTACK, 100, false, DIRECTION::Left, false},
       }) {
    SCOPED_TRACE(c.name);
    auto* health = ai->gameObject().getComponent<HealthSystem>();
    // One unit serves all the cases, so its health and the Defend trigger are put back before each
    // of them.
    health->CurrentHp = 20;
    clips(*ai).resetTrigger("Defend");
    ai->defendChance = c.chance;
    ai->enemyState = c.state;
    ai->currentDirection = c.facing;
    DamageObject d = blow();
    d.DefenceOverride = c.overrideDefence;
    ai->Hit(d);
    // The blow deals 2: 20 stays 20 when blocked and becomes 18 when not.
    EXPECT_EQ(health->CurrentHp, c.blocked ? 20 : 18);
    EXPECT_EQ(ai->enemyState == UNITSTATE::DEFEND, c.blocked);
    EXPECT_EQ(fired(*ai, "Defend"), c.blocked);
    // Blocked or not, the hit counts as the latest attack time and so delays the unit's own next
    // strike.
    EXPECT_NEAR(ai->lastAttackTime, engine.time().time(), 1e-6);
  }
}

TEST_F(EnemyHitsTest, ANormalHitTurnsTheUnitToTheAttackerReelsItAwayAndRecovers) {
  ai->enemyTactic = ENEMYTACTIC::ENGAGE;
  ai->TurnToDir(DIRECTION::Right);  // its back to the attacker
  ai->currentDirection = DIRECTION::Right;
  ai->invoke("Ready", 5);           // a pending action's end, which the hit cancels
  ai->Hit(blow(3));
  EXPECT_EQ(hp(*ai), 17);
  EXPECT_EQ(ai->enemyState, UNITSTATE::HIT);
  // Either of the two reactions may be picked, so the test accepts both.
  EXPECT_TRUE(fired(*ai, "Hit1") || fired(*ai, "Hit2"));
  EXPECT_EQ(ai->currentDirection, DIRECTION::Left);
  EXPECT_LT(ai->transform().forward().z, -0.99f);  // looks along (0, 0, -1)

  // Pushed away from the attacker, then back to idle after the recovery time.
  runFor(0.06);
  // The attacker is at greater x, so a push away from it gives a negative speed along x.
  EXPECT_LT(ai->gameObject().getComponent<Rigidbody>()->velocity().x, -0.5f);
  // Together with the 0.06 above this ends 0.04 seconds before the recovery time, and the next 0.1
  // ends 0.06 after it, so the change to IDLE is caught between the two.
  runFor(ai->hitRecoveryTime - 0.1);
  EXPECT_EQ(ai->enemyState, UNITSTATE::HIT);
  runFor(0.1);
  EXPECT_EQ(ai->enemyState, UNITSTATE::IDLE);
  EXPECT_FALSE(ai->isInvoking("Ready"));
}

TEST_F(EnemyHitsTest, TheKillingHitPlaysNoReactionTheDeathDoes) {
  int died = 0;
  ai->onEnemyDied.add([&](GameObject* g) {
    EXPECT_EQ(g, &ai->gameObject());
    ++died;
  });
  // 25 damage against 20 health: the rest is cut off at 0 and does not go negative.
  ai->Hit(blow(25));
  EXPECT_EQ(hp(*ai), 0);
  EXPECT_FALSE(fired(*ai, "Hit1"));
  EXPECT_FALSE(fired(*ai, "Hit2"));
  EXPECT_TRUE(fired(*ai, "Death"));
  EXPECT_EQ(ai->enemyState, UNITSTATE::DEATH);
  // A pending Ready would bring the dead unit back to idle.
  EXPECT_FALSE(ai->isInvoking("Ready"));
  EXPECT_EQ(died, 1);
}

TEST_F(EnemyHitsTest, ALyingUnitTakesOnlyGroundAttacksAndAirborneOrGroundHitUnitsNone) {
  struct Case {
    UNITSTATE state;
    bool groundAttack;
    bool taken;
  };
  for (const Case& c : {Case{UNITSTATE::KNOCKDOWNGROUNDED, false, false}, Case{UNITSTATE::KNOCKDOWNGROUNDED, true, true},
                        Case{UNITSTATE::KNOCKDOWN, false, false}, Case{UNITSTATE::KNOCKDOWN, true, false},
                        Case{UNITSTATE::GROUNDHIT, true, false}, Case{UNITSTATE::DEATH, false, false}}) {
    // Puts state and attack kind into one number: the last digit is 1 for a ground attack and 0
    // for any other.
    SCOPED_TRACE(static_cast<int>(c.state) * 10 + c.groundAttack);
    ai->gameObject().getComponent<HealthSystem>()->CurrentHp = 20;
    ai->enemyState = c.state;
    // No game time is ever −1, so any write by the hit shows up.
    ai->lastAttackTime = -1;
    DamageObject d = blow();
    d.isGroundAttack = c.groundAttack;
    ai->Hit(d);
    EXPECT_EQ(hp(*ai), c.taken ? 18 : 20);
    EXPECT_EQ(ai->lastAttackTime != -1, c.taken);  // an ignored hit changes nothing at all
    if (c.taken) {
      EXPECT_EQ(ai->enemyState, UNITSTATE::GROUNDHIT);
      EXPECT_TRUE(ai->isRoutineRunning("GroundHit"));
      EXPECT_TRUE(fired(*ai, "GroundHit"));
      // Ends the routine just started, so that it is not still running when the next case sets its
      // own state.
      ai->stopAllRoutines();
    } else {
      EXPECT_EQ(ai->enemyState, c.state);
    }
  }
}

// The hit comes at 0, the timeout ends at 0.5 and standing up at 0.9. The checks fall at about
// 0.45, 0.55 and 0.95, one in each phase.
TEST_F(EnemyHitsTest, AGroundHitKeepsTheUnitDownForTheTimeoutThenItStandsUp) {
  ai->KnockdownTimeout = 0.5f;
  ai->standUpTime = 0.4f;
  ai->enemyState = UNITSTATE::KNOCKDOWNGROUNDED;
  DamageObject d = blow();
  d.isGroundAttack = true;
  ai->Hit(d);
  // Asks the animator, because enemyState stays GROUNDHIT while the unit gets up from a ground
  // hit.
  auto standingUp = [&] { return clips(*ai).currentState().isName("StandUp"); };
  runFor(0.45);
  EXPECT_EQ(ai->enemyState, UNITSTATE::GROUNDHIT);
  EXPECT_FALSE(standingUp());
  runFor(0.1);
  EXPECT_TRUE(standingUp());
  EXPECT_EQ(ai->enemyState, UNITSTATE::GROUNDHIT);
  runFor(0.4);
  EXPECT_EQ(ai->enemyState, UNITSTATE::IDLE);
}

TEST_F(EnemyHitsTest, AKnockDownLaunchesTheUnitAwayLandsItLyingAndStandsItUpAfterTheTimeout) {
  TraceCapture trace;
  ai->KnockdownTimeout = 0.5f;
  ai->standUpTime = 0.4f;
  // Kept from before the launch, to measure how far the unit has flown once it lies.
  const float startX = ai->transform().position().x;
  DamageObject d = blow(2);
  d.knockDown = true;
  ai->Hit(d);
  EXPECT_EQ(ai->enemyState, UNITSTATE::KNOCKDOWN);
  EXPECT_TRUE(ai->isRoutineRunning("KnockDownSequence"));

  // Ignores every blow in the air.
  frames(5);
  ai->Hit(blow(2));
  EXPECT_EQ(hp(*ai), 18);
  EXPECT_GT(ai->transform().position().y, 0.05f);
  EXPECT_EQ(ai->currentDirection, DIRECTION::Left);  // faces the attacker at greater x

  // The landing depends on the physics, so the test waits for the state, with 3 seconds as the
  // limit.
  ASSERT_TRUE(runUntil([&] { return ai->enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 3));
  EXPECT_LT(ai->transform().position().x, startX - 0.5f);  // flew away from the attacker
  ai->Hit(blow(2));  // not a ground attack
  EXPECT_EQ(hp(*ai), 18);

  ASSERT_TRUE(runUntil([&] { return ai->enemyState == UNITSTATE::STANDUP; }, 1.5));
  EXPECT_FALSE(ai->isRoutineRunning("KnockDownSequence"));
  // Slightly more than the 0.4 second stand-up time, which leaves room for whole frames.
  ASSERT_TRUE(runUntil([&] { return ai->enemyState == UNITSTATE::IDLE; }, 0.45));

  std::vector<std::string> events;
  for (const auto& line : trace.lines("combat")) events.push_back(line["event"]);
  // Hit was called three times but only one "hit" is traced: blows ignored in the air or on the
  // ground leave no event.
  EXPECT_THAT(events, ::testing::ElementsAre("hit", "knockdown", "standup"));
  EXPECT_EQ(trace.lines("combat")[0]["hp"], 18);
  EXPECT_EQ(trace.lines("combat")[0]["by"], "Player");
}

TEST_F(EnemyHitsTest, SwitchedOffDuringAKnockDownTheUnitIsHeldIdleWhileTheRoutineGoesOn) {
  DamageObject d = blow(2);
  d.knockDown = true;
  ai->Hit(d);
  ai->enableAI = false;
  frames(1);
  EXPECT_EQ(ai->enemyState, UNITSTATE::IDLE);
  EXPECT_TRUE(fired(*ai, "Idle"));
  // Holding the unit idle only overwrites its state; the routine is not stopped by it.
  EXPECT_TRUE(ai->isRoutineRunning("KnockDownSequence"));
}

TEST_F(EnemyHitsTest, AHitWhileKeepingDistanceMakesTheUnitEngageAndTheFirstOtherBackOff) {
  EnemyAI& other = enemy({-3, 0, 0});
  frames(1);
  actionsOnly(other);
  // Making one unit aggressive works on the active list as last rebuilt, so the list is rebuilt
  // once both units have started.
  EnemyManager::getActiveEnemies();
  ai->enemyTactic = ENEMYTACTIC::KEEPMEDIUMDISTANCE;
  other.enemyTactic = ENEMYTACTIC::ENGAGE;
  // The blow swaps the two tactics, so the number of units that engage stays at one.
  ai->Hit(blow());
  EXPECT_EQ(ai->enemyTactic, ENEMYTACTIC::ENGAGE);
  EXPECT_EQ(other.enemyTactic, ENEMYTACTIC::KEEPMEDIUMDISTANCE);
}

}  // namespace
}  // namespace qv::test
