// The player's attacks: combo chains and their window, continue presses, the hit box, ground
// attacks, the jump kick, items and weapons, and the states that take no combat input.
#include <gmock/gmock.h>

#include <any>
#include <vector>

#include "game/combat/audio/audio_player.h"
#include "game/combat/audio/sound_switch.h"
#include "game/combat/units/unit_animator.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "support/log_capture.h"
#include "game/combat/units/player_arena.h"

namespace qv::test {
namespace {

class UnitsPlayerAttack : public PlayerArena {
 protected:
  /// Damages of the hits the enemy took.
  std::vector<int> damages() const {
    std::vector<int> out;
    for (const DamageObject& d : enemy->hits) out.push_back(d.damage);
    return out;
  }
  bool idle() const { return state() == UNITSTATE::IDLE; }
  /// Presses a step, then a continue press once the step has hit (or had its impact frame).
  void pressAndContinue(INPUTACTION action) {
    press(action);
    frames(14);  // past the impact frame
    press(action);
  }
};

TEST_F(UnitsPlayerAttack, PunchChainRunsItsThreeStepsAndTheLastTakesNoContinuePress) {
  const float startX = position().x;
  pressAndContinue(INPUTACTION::PUNCH);
  EXPECT_EQ(state(), UNITSTATE::PUNCH);
  EXPECT_EQ(combat().attackNum, 0);
  EXPECT_TRUE(combat().continuePunchCombo);
  ASSERT_TRUE(runUntil([&] { return combat().attackNum == 1; }, 40));
  EXPECT_FALSE(combat().continuePunchCombo);
  EXPECT_EQ(state(), UNITSTATE::PUNCH);

  frames(14);
  press(INPUTACTION::PUNCH);
  ASSERT_TRUE(runUntil([&] { return combat().attackNum == 2; }, 40));
  frames(14);
  // The last step: a press changes nothing, and the chain ends at Ready.
  press(INPUTACTION::PUNCH);
  EXPECT_FALSE(combat().continuePunchCombo);
  ASSERT_TRUE(runUntil([&] { return idle(); }, 40));
  EXPECT_THAT(damages(), ::testing::ElementsAre(1, 1, 2));
  // The third step's clip steps forward; the unit takes the step over from its model.
  EXPECT_NEAR(position().x - startX, -0.25f, 0.02f);
  EXPECT_EQ(player->transform().find("Model")->localPosition, Vec3::zero());

  // The next press starts again at step 0, although the window is still open.
  press(INPUTACTION::PUNCH);
  EXPECT_EQ(combat().attackNum, 0);
}

TEST_F(UnitsPlayerAttack, APressInIdleContinuesTheChainOnlyWithinTheComboWindow) {
  press(INPUTACTION::PUNCH);
  ASSERT_TRUE(runUntil([&] { return idle(); }, 60));
  press(INPUTACTION::PUNCH);
  EXPECT_EQ(combat().attackNum, 1);
  ASSERT_TRUE(runUntil([&] { return idle(); }, 60));
  // Past lastAttackTime + duration + comboResetTime.
  seconds(0.6);
  press(INPUTACTION::PUNCH);
  EXPECT_EQ(combat().attackNum, 0);
}

TEST_F(UnitsPlayerAttack, AStepThatMissesEndsTheChainAtReadyUnlessTheChainGoesOnRegardless) {
  for (bool continueOnHit : {true, false}) {
    SCOPED_TRACE(continueOnHit ? "comboContinueOnHit" : "chain goes on regardless");
    combat().comboContinueOnHit = continueOnHit;
    combat().attackNum = -1;
    enemy->transform().setPosition({-5, 0, 0});  // out of reach
    pressAndContinue(INPUTACTION::PUNCH);
    ASSERT_TRUE(combat().continuePunchCombo);
    seconds(0.3);  // past the step's Ready
    if (continueOnHit) {
      EXPECT_EQ(state(), UNITSTATE::IDLE);
      EXPECT_EQ(combat().attackNum, 0);
      EXPECT_FALSE(combat().continuePunchCombo);
      // The window closed with the miss: the next press is step 0 again.
      press(INPUTACTION::PUNCH);
      EXPECT_EQ(combat().attackNum, 0);
    } else {
      EXPECT_EQ(state(), UNITSTATE::PUNCH);
      EXPECT_EQ(combat().attackNum, 1);
    }
    ASSERT_TRUE(runUntil([&] { return idle(); }, 120));
    seconds(1);
  }
}

TEST_F(UnitsPlayerAttack, AContinuePressMadeBeforeAHitStartsTheNextStepStraightFromTheHit) {
  pressAndContinue(INPUTACTION::PUNCH);
  ASSERT_TRUE(combat().targetHit);
  combat().Hit(attackBy(enemy->gameObject()));
  EXPECT_EQ(state(), UNITSTATE::HIT);
  seconds(combat().hitRecoveryTime + 0.02);
  EXPECT_EQ(state(), UNITSTATE::PUNCH);
  EXPECT_EQ(combat().attackNum, 1);
}

TEST_F(UnitsPlayerAttack, AKickAfterAPunchTakesTheNextStepOfTheSharedCountUnlessChangingResetsIt) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "resetComboChainOnChangeCombo" : "shared count");
    combat().resetComboChainOnChangeCombo = reset;
    combat().attackNum = -1;
    press(INPUTACTION::PUNCH);
    ASSERT_TRUE(runUntil([&] { return idle(); }, 60));
    press(INPUTACTION::KICK);
    EXPECT_EQ(state(), UNITSTATE::KICK);
    EXPECT_EQ(combat().attackNum, reset ? 0 : 1);
    EXPECT_EQ(combat().lastAttack->animTrigger, reset ? "Kick1" : "Kick2");
    // A punch during a kick is ignored.
    press(INPUTACTION::PUNCH);
    EXPECT_FALSE(combat().continuePunchCombo);
    ASSERT_TRUE(runUntil([&] { return idle(); }, 90));
    seconds(1);
  }
}

TEST_F(UnitsPlayerAttack, CombatInputIsIgnoredInTheStatesThatTakeNone) {
  for (UNITSTATE s : {UNITSTATE::KNOCKDOWN, UNITSTATE::STANDUP, UNITSTATE::HIT, UNITSTATE::PICKUPITEM,
                      UNITSTATE::USEWEAPON}) {
    SCOPED_TRACE(static_cast<int>(s));
    setState(s);
    for (INPUTACTION a : {INPUTACTION::PUNCH, INPUTACTION::KICK, INPUTACTION::JUMP}) press(a);
    EXPECT_EQ(state(), s);
    EXPECT_FALSE(combat().lastAttack.has_value());
    EXPECT_FALSE(combat().isInvoking("Ready"));
    EXPECT_FALSE(movement().jumpInProgress);
  }
}

// The box: centred collDistance along the facing the attack started with, collHeight up,
// CollSize square in x and y and hitZRange deep; every collider in it is hit once.
TEST_F(UnitsPlayerAttack, TheHitBoxSitsAlongTheAttacksFacingAndHitsEachColliderInItOnce) {
  engine.destroy(enemy->gameObject());
  DamageObject probe(1);
  probe.animTrigger = "Punch1";
  probe.collDistance = 1.0f;
  probe.collHeight = 1.0f;
  probe.CollSize = 0.4f;  // x from 0.8 to 1.2 ahead, y from 0.8 to 1.2
  auto ball = [&](const char* name, Vec3 at, int layer, bool damagable) {
    return &engine.build([&]() -> GameObject& {
      GameObject& o = engine.createObject(name);
      o.setLayer(layer);
      o.transform().localPosition = at;
      o.addComponent<SphereCollider>().radius = 0.1f;
      if (damagable) o.addComponent<StandInEnemy>();
      return o;
    });
  };
  struct Case {
    const char* name;
    Vec3 at;  // for a Right (-x) facing
    int layer;
    bool hit;
  };
  const std::vector<Case> cases = {
      {"inside", {-1.0f, 1.0f, 0}, Layers::Enemy, true},
      {"prop inside", {-0.9f, 1.1f, 0.5f}, Layers::DestroyableObject, true},
      {"near edge", {-1.25f, 1.0f, 0}, Layers::Enemy, true},
      {"past far edge", {-1.35f, 1.0f, 0}, Layers::Enemy, false},
      {"too high", {-1.0f, 1.35f, 0}, Layers::Enemy, false},
      {"depth edge", {-1.0f, 1.0f, 1.05f}, Layers::Enemy, true},
      {"too deep", {-1.0f, 1.0f, 1.15f}, Layers::Enemy, false},
      {"behind", {1.0f, 1.0f, 0}, Layers::Enemy, false},
      {"wrong layer", {-1.0f, 1.0f, -0.5f}, Layers::Environment, false},
  };
  std::vector<GameObject*> balls;
  for (const Case& c : cases) balls.push_back(ball(c.name, c.at, c.layer, true));
  frames(1);

  combat().doAttack(probe, UNITSTATE::PUNCH, INPUTACTION::PUNCH);
  face(DIRECTION::Left);  // turning after the start leaves the box where it was
  combat().CheckForHit();
  EXPECT_TRUE(combat().targetHit);
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(balls[i]->getComponent<StandInEnemy>()->hits.size(), cases[i].hit ? 1u : 0u) << cases[i].name;

  // Colliders without the interface leave targetHit as it was; none at all clears it.
  for (GameObject* b : balls) engine.destroy(*b);
  GameObject* plain = ball("plain", {-1.0f, 1.0f, 0}, Layers::Enemy, false);
  frames(1);
  combat().CheckForHit();
  EXPECT_TRUE(combat().targetHit);
  engine.destroy(*plain);
  combat().CheckForHit();
  EXPECT_FALSE(combat().targetHit);
}

TEST_F(UnitsPlayerAttack, APressNearAFelledEnemyAheadIsAGroundAttack) {
  struct Case {
    const char* name;
    Vec3 at;
    UNITSTATE enemyState;
    INPUTACTION press;
    UNITSTATE expected;
  };
  for (const Case& c : {Case{"felled ahead, punch", {-1, 0, 0}, UNITSTATE::KNOCKDOWNGROUNDED, INPUTACTION::PUNCH,
                             UNITSTATE::GROUNDPUNCH},
                        Case{"felled ahead, kick", {-1, 0, 0}, UNITSTATE::KNOCKDOWNGROUNDED, INPUTACTION::KICK,
                             UNITSTATE::GROUNDKICK},
                        Case{"standing ahead", {-1, 0, 0}, UNITSTATE::IDLE, INPUTACTION::PUNCH, UNITSTATE::PUNCH},
                        Case{"felled behind", {1, 0, 0}, UNITSTATE::KNOCKDOWNGROUNDED, INPUTACTION::PUNCH,
                             UNITSTATE::PUNCH},
                        Case{"felled out of reach", {-1.6f, 0, 0}, UNITSTATE::KNOCKDOWNGROUNDED, INPUTACTION::KICK,
                             UNITSTATE::KICK}}) {
    SCOPED_TRACE(c.name);
    enemy->transform().setPosition(c.at);
    enemy->state = c.enemyState;
    face(DIRECTION::Right);
    press(c.press);
    EXPECT_EQ(state(), c.expected);
    ASSERT_TRUE(runUntil([&] { return idle(); }, 90));
    seconds(1);
  }
}

TEST_F(UnitsPlayerAttack, AJumpKickHitsEachTargetOnceAndEndsOnLanding) {
  press(INPUTACTION::JUMP);
  ASSERT_TRUE(runUntil([&] { return !combat().IsGrounded(); }, 30));
  frames(3);
  press(INPUTACTION::KICK);
  EXPECT_EQ(state(), UNITSTATE::JUMPKICK);
  press(INPUTACTION::PUNCH);  // one jump, one jump kick
  EXPECT_EQ(combat().lastAttack->animTrigger, "JumpKick");
  ASSERT_TRUE(runUntil([&] { return state() != UNITSTATE::JUMPKICK; }, 120));
  EXPECT_EQ(state(), UNITSTATE::LAND);
  EXPECT_EQ(enemy->hits.size(), 1u);
  EXPECT_FALSE(combat().isRoutineRunning("JumpKickInProgress"));
}

/// A pickup as the player's side sees it: messages by name with a scene object.
class StandInPickup : public Component {
 public:
  StandInPickup() {
    bindMethod("OnPickup", [this](const Arg& a) { pickedBy.push_back(std::any_cast<GameObject*>(a)); });
  }
  std::vector<GameObject*> pickedBy;
};

TEST_F(UnitsPlayerAttack, APunchNextToAnItemPicksItUp) {
  auto& item = engine.build([&]() -> StandInPickup& { return engine.createObject("Item").addComponent<StandInPickup>(); });
  GameObject& other = engine.createObject("Other");
  player->sendMessage("ItemInRange", Arg(&item.gameObject()));
  player->sendMessage("ItemOutOfRange", Arg(&other));  // another item leaving changes nothing
  press(INPUTACTION::PUNCH);
  EXPECT_EQ(state(), UNITSTATE::PICKUPITEM);
  seconds(0.25);
  EXPECT_THAT(item.pickedBy, ::testing::ElementsAre(player));
  seconds(0.1);
  EXPECT_EQ(state(), UNITSTATE::IDLE);
  player->sendMessage("ItemOutOfRange", Arg(&item.gameObject()));
  EXPECT_FALSE(combat().itemInRange);
}

class UnitsPlayerWeapon : public UnitsPlayerAttack {
 protected:
  UnitsPlayerWeapon() {
    engine.registerTemplate("Stick", [](Engine& e) -> GameObject& { return e.createObject("Stick"); });
    engine.registerTemplate("BrokenStick", [](Engine& e) -> GameObject& { return e.createObject("BrokenStick"); });
    // An audio player that knows no sound: every sound played is a log line naming it.
    overrideSoundSwitches(true, std::nullopt);
    engine.build([&]() -> GameObject& {
      GameObject& o = engine.createObject("AudioPlayer");
      o.addComponent<AudioSource>();
      o.addComponent<Strikor::AudioPlayer>();
      return o;
    });
  }
  static Weapon stick(DEGENERATETYPE wear, int uses) {
    Weapon w;
    w.weaponName = "Stick";
    w.playerHandPrefab = "Stick";
    w.WeaponEndState = "BrokenStick";
    w.timesToUse = uses;
    w.degenerateType = wear;
    w.damageObject = DamageObject(3);
    w.damageObject.animTrigger = "UseWeapon";
    w.damageObject.duration = 0.5f;
    w.damageObject.CollSize = 0.8f;
    w.damageObject.collDistance = 0.8f;
    w.damageObject.collHeight = 1.2f;
    w.damageObject.hitSFX = "Whack";
    w.useSound = "Swing";
    w.breakSound = "Snap";
    return w;
  }
  size_t objectsNamed(std::string_view name) const {
    size_t n = 0;
    for (GameObject* o : engine.objects()) n += o->name() == name;
    return n;
  }
  void useOnce() {
    press(INPUTACTION::PUNCH);
    EXPECT_EQ(state(), UNITSTATE::USEWEAPON);
    ASSERT_TRUE(runUntil([&] { return idle(); }, 60));
    seconds(0.1);
  }
};

TEST_F(UnitsPlayerWeapon, AWeaponWornByUseBreaksWithItsSoundAfterItsLastUse) {
  LogCapture logs;
  static_cast<WeaponHolderLink&>(combat()).equipWeapon(stick(DEGENERATETYPE::DEGENERATEONUSE, 2));
  ASSERT_TRUE(combat().currentWeapon);
  GameObject* hand = combat().currentWeapon->playerHandInstance.get();
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->transform().parent(), combat().weaponBone.get());
  EXPECT_EQ(combat().currentWeapon->damageObject.inflictor.get(), player);

  useOnce();
  EXPECT_EQ(combat().currentWeapon->timesToUse, 1);
  EXPECT_TRUE(logs.has(LogLevel::Debug, "no sfx found with name: Swing"));
  ASSERT_EQ(enemy->hits.size(), 1u);
  EXPECT_EQ(enemy->hits[0].damage, 3);
  EXPECT_FALSE(logs.has(LogLevel::Debug, "no sfx found with name: Snap"));

  useOnce();
  EXPECT_FALSE(combat().currentWeapon);
  EXPECT_TRUE(logs.has(LogLevel::Debug, "no sfx found with name: Snap"));
  EXPECT_EQ(objectsNamed("Stick"), 0u);
  EXPECT_EQ(objectsNamed("BrokenStick"), 1u);
  // Unarmed again, a punch is a punch.
  press(INPUTACTION::PUNCH);
  EXPECT_EQ(state(), UNITSTATE::PUNCH);
}

TEST_F(UnitsPlayerWeapon, AWeaponWornByHitsBreaksQuietlyAfterTheUseThatFindsOneLeft) {
  LogCapture logs;
  combat().equipWeapon(stick(DEGENERATETYPE::DEGENERATEONHIT, 2));
  useOnce();
  // The hit cost a use, and the last one will sound like breaking.
  EXPECT_EQ(combat().currentWeapon->timesToUse, 1);
  EXPECT_EQ(combat().currentWeapon->damageObject.hitSFX, "Snap");
  useOnce();
  EXPECT_FALSE(combat().currentWeapon);
  EXPECT_EQ(enemy->hits.size(), 2u);
  EXPECT_EQ(enemy->hits[1].hitSFX, "Snap");
  EXPECT_FALSE(logs.has(LogLevel::Debug, "no sfx found with name: Snap"));
  EXPECT_EQ(objectsNamed("BrokenStick"), 1u);
}

}  // namespace
}  // namespace qv::test
