// The player taking hits: the threshold, the count that fells, airborne hits, blocking and its
// facing, the knock-down from flight to stand-up, and death.
#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/combat/units/health_system.h"
#include "game/combat/units/screen_menus.h"
#include "game/combat/units/player_arena.h"
#include "platform/trace.h"

namespace qv::test {
namespace {

class UnitsPlayerHits : public PlayerArena {
 protected:
  HealthSystem& health() const { return *player->getComponent<HealthSystem>(); }
  void hit(int damage = 1) { combat().Hit(attackBy(enemy->gameObject(), damage)); }
};

TEST_F(UnitsPlayerHits, HitsInsideTheThresholdAreIgnoredAndTheThirdInARowFells) {
  hit();
  EXPECT_EQ(state(), UNITSTATE::HIT);
  EXPECT_EQ(health().CurrentHp, 19);
  seconds(0.1);
  hit();  // within 0.2 s of the last accepted hit
  EXPECT_EQ(health().CurrentHp, 19);
  EXPECT_EQ(combat().hitKnockDownCount, 1);

  seconds(1.0);
  EXPECT_EQ(state(), UNITSTATE::IDLE);  // Ready after the recovery time
  hit();
  EXPECT_EQ(combat().hitKnockDownCount, 2);
  EXPECT_EQ(state(), UNITSTATE::HIT);
  seconds(1.5);
  hit();
  EXPECT_EQ(state(), UNITSTATE::KNOCKDOWN);
  EXPECT_EQ(combat().hitKnockDownCount, 0);
  EXPECT_EQ(health().CurrentHp, 17);
}

TEST_F(UnitsPlayerHits, AGapOfTwoSecondsStartsTheCountAgain) {
  hit();
  seconds(2.1);
  hit();
  seconds(2.1);
  hit();
  EXPECT_EQ(combat().hitKnockDownCount, 1);
  EXPECT_EQ(state(), UNITSTATE::HIT);
}

TEST_F(UnitsPlayerHits, AHitIsPushedBackAwayFromTheAttacker) {
  hit();  // the attacker stands on -x, ahead
  frames(2);
  EXPECT_GT(body().velocity().x, 0.5f);
}

TEST_F(UnitsPlayerHits, AKnockDownFliesAwayLandsLiesAndStandsUpIgnoringHitsAndInput) {
  DamageObject felling = attackBy(enemy->gameObject());
  felling.knockDown = true;
  combat().Hit(felling);
  EXPECT_EQ(state(), UNITSTATE::KNOCKDOWN);
  ASSERT_TRUE(runUntil([&] { return !combat().IsGrounded(); }, 10));
  EXPECT_GT(body().velocity().x, 0);  // away from the attacker on -x
  EXPECT_EQ(combat().currentDirection, DIRECTION::Right);  // facing it
  EXPECT_EQ(movement().currentDirection, DIRECTION::Right);

  const int hp = health().CurrentHp;
  seconds(0.5);
  hit();
  press(INPUTACTION::PUNCH);
  EXPECT_EQ(state(), UNITSTATE::KNOCKDOWN);
  EXPECT_EQ(health().CurrentHp, hp);

  ASSERT_TRUE(runUntil([&] { return state() == UNITSTATE::STANDUP; }, 300));
  EXPECT_TRUE(combat().IsGrounded());
  EXPECT_LT(std::abs(body().velocity().x), 0.05f);  // slid to rest
  hit();
  press(INPUTACTION::KICK);
  EXPECT_EQ(state(), UNITSTATE::STANDUP);
  EXPECT_EQ(health().CurrentHp, hp);
  seconds(combat().KnockdownStandUpTime + 0.05);
  EXPECT_EQ(state(), UNITSTATE::IDLE);
}

TEST_F(UnitsPlayerHits, AHitInTheAirAlwaysFellsAndEndsTheJump) {
  press(INPUTACTION::JUMP);
  ASSERT_TRUE(runUntil([&] { return !combat().IsGrounded(); }, 30));
  ASSERT_EQ(state(), UNITSTATE::JUMPING);
  hit();
  EXPECT_EQ(state(), UNITSTATE::KNOCKDOWN);
  frames(2);
  EXPECT_FALSE(movement().jumpInProgress);
  EXPECT_FALSE(movement().isRoutineRunning("doJump"));
}

TEST_F(UnitsPlayerHits, BlockingNeedsTheAttackerAheadUnlessBehindIsBlockedToo) {
  struct Case {
    const char* name;
    float attackerX;  // the player faces Right, toward -x
    bool fromBehindToo;
    bool override;
    bool blocked;
  };
  for (const Case& c : {Case{"ahead", -1, false, false, true}, Case{"behind", 1, false, false, false},
                        Case{"behind, blocked too", 1, true, false, true},
                        Case{"ahead, unblockable", -1, false, true, false}}) {
    SCOPED_TRACE(c.name);
    health().CurrentHp = 20;
    combat().blockAttacksFromBehind = c.fromBehindToo;
    enemy->transform().setPosition({c.attackerX, 0, 0});
    InputManager::defendKeyDown = true;
    frames(2);
    ASSERT_EQ(state(), UNITSTATE::DEFEND);
    EXPECT_EQ(combat().currentDirection, DIRECTION::Right);  // locked from where it looks
    DamageObject d = attackBy(enemy->gameObject());
    d.DefenceOverride = c.override;
    const int count = combat().hitKnockDownCount;
    combat().Hit(d);
    EXPECT_EQ(health().CurrentHp, c.blocked ? 20 : 19);
    EXPECT_EQ(state(), c.blocked ? UNITSTATE::DEFEND : UNITSTATE::HIT);
    EXPECT_EQ(combat().hitKnockDownCount, c.blocked ? count : count + 1);
    InputManager::defendKeyDown = false;
    seconds(0.6);  // the count goes on from case to case
  }
}

TEST_F(UnitsPlayerHits, ABlockedHitOpensNoThresholdWindow) {
  InputManager::defendKeyDown = true;
  frames(2);
  hit();
  EXPECT_EQ(health().CurrentHp, 20);
  frames(3);
  DamageObject unblockable = attackBy(enemy->gameObject());
  unblockable.DefenceOverride = true;
  combat().Hit(unblockable);
  EXPECT_EQ(health().CurrentHp, 19);
}

/// The scene's screen manager, recording what it is asked to show.
class StandInScreens : public Component, public ScreenMenus {
 public:
  std::vector<std::string> shown;
  void ShowMenu(const std::string& name, bool disableAllScreens) override {
    shown.push_back(name + (disableAllScreens ? " alone" : ""));
  }
  void CloseMenu(const std::string&) override {}
};

TEST_F(UnitsPlayerHits, TheLastHitPointKillsOnceWithoutAReactionAndTheGameOverScreenFollows) {
  auto& screens = engine.build([&]() -> StandInScreens& {
    return engine.createObject("UI").addComponent<StandInScreens>();
  });
  int died = 0;
  combat().onPlayerDied.add([&](GameObject*) { ++died; });
  health().CurrentHp = 2;
  hit(5);
  EXPECT_EQ(died, 1);
  EXPECT_TRUE(combat().isDead);
  EXPECT_TRUE(movement().isDead);
  EXPECT_EQ(state(), UNITSTATE::IDLE);  // no reaction, no knock-down
  EXPECT_FALSE(combat().isRoutineRunning("KnockDownSequence"));
  EXPECT_FALSE(enemy->aiEnabled);
  EXPECT_TRUE(EnemyManager::enemyList.get().empty());

  // "Death" comes again with every later blow at 0; it acts once.
  seconds(0.5);
  health().SubstractHealth(1);
  player->sendMessage("Death");
  EXPECT_EQ(died, 1);
  // Input is ignored once dead.
  press(INPUTACTION::PUNCH);
  press(INPUTACTION::JUMP);
  hold({1, 0}, 5);
  EXPECT_EQ(state(), UNITSTATE::IDLE);
  EXPECT_FALSE(combat().lastAttack.has_value());

  seconds(2.0 + 1.3 - 0.5 - 0.1);
  EXPECT_TRUE(screens.shown.empty());
  seconds(0.2);
  EXPECT_THAT(screens.shown, ::testing::ElementsAre("GameOver alone"));
}

TEST_F(UnitsPlayerHits, DeathDuringAKnockDownEndsIt) {
  DamageObject felling = attackBy(enemy->gameObject());
  felling.knockDown = true;
  combat().Hit(felling);
  seconds(0.3);
  player->sendMessage("Death");
  EXPECT_FALSE(combat().isRoutineRunning("KnockDownSequence"));
  seconds(3);
  EXPECT_EQ(state(), UNITSTATE::KNOCKDOWN);  // dead where it fell
}

TEST_F(UnitsPlayerHits, TheTraceTellsHitsBlocksKnockDownsStandUpsAndDeathInOrder) {
  std::ostringstream out;
  trace::enable(out, [&] { return engine.time().frameCount(); });
  hit(3);
  seconds(0.5);
  InputManager::defendKeyDown = true;
  frames(2);
  hit();
  InputManager::defendKeyDown = false;
  seconds(0.5);
  DamageObject felling = attackBy(enemy->gameObject(), 2);
  felling.knockDown = true;
  combat().Hit(felling);
  ASSERT_TRUE(runUntil([&] { return state() == UNITSTATE::IDLE; }, 400));
  seconds(0.5);
  hit(100);
  trace::disable();

  std::vector<std::string> events;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("\"event\":\"");
    if (line.find("\"kind\":\"combat\"") == std::string::npos || at == std::string::npos) continue;
    events.push_back(line.substr(at + 9, line.find('"', at + 9) - at - 9));
  }
  EXPECT_THAT(events, ::testing::ElementsAre("hit", "block", "hit", "knockdown", "standup", "hit", "death"));
  EXPECT_NE(out.str().find("\"event\":\"hit\",\"unit\":\"Player\",\"by\":\"Enemy\",\"damage\":3,\"hp\":17"),
            std::string::npos);
  EXPECT_NE(out.str().find("\"damage\":100,\"hp\":0"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
