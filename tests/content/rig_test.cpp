// The fighters' shipped rig, builds, controller and clips: that they load, that they answer every
// name the combat code uses, that the state machine runs the combat flows, and that the poses
// read as what they are meant to be.
#include <gmock/gmock.h>

#include <filesystem>
#include <set>

#include "platform/animation.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;

// Records the animation events a model receives, as the unit animator would get them.
class ModelEvents : public Component {
 public:
  // Holds the events in order of arrival. One with a text is stored as "PlaySFX:FootStep", one
  // without as the bare name, "Ready".
  std::vector<std::string> calls;
  ModelEvents() {
    for (const char* m : {"Check4Hit", "Ready", "PlaySFX", "CamShake"})
      bindMethod(m, [this, m](const Arg& a) {
        // The pointer form of any_cast gives null when the argument is not a string, where the
        // reference form would throw.
        const auto* text = std::any_cast<std::string>(&a);
        calls.push_back(text ? std::string(m) + ":" + *text : m);
      });
  }
  // Compares whole entries, so counting "PlaySFX" does not find "PlaySFX:FootStep".
  size_t count(std::string_view call) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), call)); }
};

// Gives each test the shipped fighter content and a way to build units from it. A test either
// drives a unit's animator with parameters and frames and reads state(), or puts it straight into
// a pose with show() and measures its bones with joint() and tipOf().
class RigTest : public EngineTest {
 protected:
  // The pointers refer to objects that belong to the engine, so a Unit is usable only as long as
  // those objects exist. Copying one does not make a second fighter.
  struct Unit {
    GameObject* root = nullptr;
    GameObject* model = nullptr;
    Animator* animator = nullptr;
    ModelEvents* events = nullptr;
    BuiltRig rig;
    float height = 1;
  };

  RigTest() { content = FighterAnimation::load(engine, QOVLAN_CONTENT_DIR); }

  /// A unit as the combat code has one: a root looking along (0, 0, -d), so that it fights
  /// along world x times d, and the model child carrying the rig and the animator.
  Unit unit(std::string_view build = "Kai", int d = 1) {
    Unit u;
    u.root = &engine.createObject(std::string(build));
    // The root looks along -z for d = 1 and along +z for d = -1. The rig's own facingYaw then
    // turns the body onto the x axis, which is why the pose checks measure along x.
    u.root->transform().localRotation = Quat::lookRotation({0, 0, static_cast<float>(-d)});
    u.model = &engine.createObject("Model", &u.root->transform());
    u.events = &u.model->addComponent<ModelEvents>();
    u.animator = &setUpFighterModel(*u.model, *content, build, &u.rig);
    // An unknown build name has no entry, and its height then falls back to 1.
    u.height = content->build(build) ? content->build(build)->height : 1;
    return u;
  }

  /// Shows a state at a normalized time, at once.
  static void show(Unit& u, std::string_view state, float t) {
    // Advancing by zero seconds puts the pose on the bones without moving time on, so joints can
    // be read at exactly t with no frame run.
    u.animator->play(state, t);
    u.animator->advance(0);
  }
  // Looks the bone up unchecked, so the name must exist in the rig; tipOf reports a wrong name
  // instead.
  static Vec3 joint(const Unit& u, std::string_view bone) { return u.rig.bone(bone)->position(); }
  // Bones and transforms share their index. The tip is stored in the bone's own space and is
  // turned into a world position here, which gives the fist for a hand rather than the wrist.
  static Vec3 tipOf(const Unit& u, std::string_view bone) {
    for (size_t i = 0; i < u.rig.bones.size(); ++i)
      if (u.rig.bones[i].name == bone) return u.rig.transforms[i]->transformPoint(u.rig.bones[i].tip);
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // a zero point returned.
    ADD_FAILURE() << "no bone " << bone;
    return {};
  }
  static std::string state(const Unit& u) { return u.animator->currentState().name; }
  // Gives the event's time as a fraction of the clip, ready to pass to show(). A clip without the
  // event gives -1, but the state itself must exist because its index is used unchecked.
  float eventTime(std::string_view state, std::string_view function) const {
    const auto& s = content->controller->states[static_cast<size_t>(content->controller->findState(state))];
    return s.clip->eventTime(function).value_or(-1);
  }

  std::shared_ptr<const FighterAnimation> content;
};

TEST_F(RigTest, ShippedContentLoadsCleanlyAndEveryClipIsUsed) {
  // The fixture's engine loaded this content in the constructor, before any log capture existed,
  // and a second load there would hand back the same object. A new engine makes the load, and its
  // warnings, happen here.
  Engine fresh;
  LogCapture logs;
  auto loaded = FighterAnimation::load(fresh, QOVLAN_CONTENT_DIR);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(logs.count(LogLevel::Warning) + logs.count(LogLevel::Error), 0u);
  EXPECT_EQ(FighterAnimation::load(fresh, QOVLAN_CONTENT_DIR), loaded) << "loaded once per engine";

  std::set<std::string> used;
  for (const char* name : {"Fighter", "Panel", "Banner", "Loading"}) {
    auto controller = fresh.resources().find<AnimatorController>(name);
    ASSERT_TRUE(controller) << name;
    for (const auto& s : controller->states) {
      ASSERT_TRUE(s.clip) << name << " state " << s.name << " has no clip";
      used.insert(s.clip->name);
    }
  }
  // Looks for leftovers from the other side: the loop above proves that each state has a clip,
  // this one that each clip file has a state. It takes the name up to the first dot, so
  // "Walk.clip.json" has to hold a clip named "Walk".
  for (const auto& f : std::filesystem::recursive_directory_iterator(std::string(QOVLAN_CONTENT_DIR) + "/animation")) {
    std::string file = f.path().filename().string();
    if (!file.ends_with(".clip.json")) continue;
    EXPECT_TRUE(used.count(file.substr(0, file.find('.')))) << file << " is used by no state";
  }
  EXPECT_EQ(loaded->rig->bones.size(), 17u);
}

TEST_F(RigTest, ControllerHasEveryParameterTheCombatCodeUses) {
  using T = AnimatorParameterType;
  // The type matters as much as the name. Defend and Death are Bool because the player holds them,
  // although the opponent fires the same two with setTrigger.
  const std::pair<const char*, T> expected[] = {
      {"MovementSpeed", T::Float},  {"isGrounded", T::Bool},     {"Falling", T::Bool},
      {"Defend", T::Bool},          {"JumpInProgress", T::Bool}, {"JumpKickActive", T::Bool},
      {"isDead", T::Bool},          {"Death", T::Bool},          {"Idle", T::Trigger},
      {"JumpUp", T::Trigger},       {"Punch1", T::Trigger},      {"Punch2", T::Trigger},
      {"Punch3", T::Trigger},       {"Kick1", T::Trigger},       {"Kick2", T::Trigger},
      {"JumpKick", T::Trigger},     {"GroundPunch", T::Trigger}, {"GroundKick", T::Trigger},
      {"Pickup", T::Trigger},       {"UseWeapon", T::Trigger},   {"Hit1", T::Trigger},
      {"Hit2", T::Trigger},         {"KnockDown_Up", T::Trigger}, {"KnockDown_Down", T::Trigger},
      {"KnockDown_End", T::Trigger}, {"StandUp", T::Trigger},    {"GroundHit", T::Trigger},
  };
  const auto& c = *content->controller;
  for (const auto& [name, type] : expected) {
    int i = c.findParameter(name);
    // Checked before the cast below, which would turn a negative index into a huge one.
    ASSERT_GE(i, 0) << name;
    EXPECT_EQ(c.parameters[static_cast<size_t>(i)].type, type) << name;
  }
  // The opponent never writes isGrounded: it must start true, or every opponent is airborne.
  EXPECT_TRUE(c.parameters[static_cast<size_t>(c.findParameter("isGrounded"))].defaultBool);
}

TEST_F(RigTest, ActionClipsSignalTheirImpactAndTheirEnd) {
  for (const auto& s : content->controller->states) {
    const AnimationClip& clip = *s.clip;
    // Both are optional times within the clip; they are dereferenced only after the assertion that
    // they exist.
    auto hit = clip.eventTime("Check4Hit"), ready = clip.eventTime("Ready");
    if (s.hasTag("attack")) {
      ASSERT_TRUE(hit && ready) << s.name;
      EXPECT_LT(*hit, *ready) << s.name << ": the hit test comes before the end";
      EXPECT_LT(*ready, 1.0f) << s.name << ": Ready fires before the state is left at its end";
      bool whoosh = false;
      // The sound must have a text and come strictly before the impact: with a hit at 0.4, a sound
      // at 0.2 counts and one at 0.4 does not.
      for (const auto& e : clip.events) whoosh = whoosh || (e.function == "PlaySFX" && !e.text().empty() && e.time < *hit);
      EXPECT_TRUE(whoosh) << s.name << " has no whoosh before its impact";
    } else if (s.name == "Block" || s.name == "Pickup") {
      EXPECT_TRUE(ready && !hit) << s.name << " ends by its Ready, the opponent's block has no other end";
    } else {
      // The jump kick hits from its routine and ends at landing; reactions and knock-downs are
      // ended by the code's own timers. A Ready here would end them early.
      EXPECT_FALSE(hit || ready) << s.name;
    }
  }
  for (const char* walk : {"Walk", "WalkBack"}) {
    const auto& clip = *content->controller->states[static_cast<size_t>(content->controller->findState(walk))].clip;
    int steps = 0;
    // Each matching event adds 1 and any other adds 0, so further sounds in the clip do not
    // disturb the count.
    for (const auto& e : clip.events) steps += e.function == "PlaySFX" && e.text() == "FootStep";
    EXPECT_EQ(steps, 2) << walk;
  }
}

TEST_F(RigTest, EveryTriggerLeadsToItsStateAndActionsReturnToIdle) {
  struct Case {
    const char* trigger;
    const char* state;
    // Whether the state has returned to Idle by itself a second later. False marks the states that
    // wait for a further trigger.
    bool backToIdle;
  } cases[] = {
      {"Punch1", "Punch1", true},       {"Punch2", "Punch2", true},           {"Punch3", "Punch3", true},
      {"Kick1", "Kick1", true},         {"Kick2", "Kick2", true},             {"GroundPunch", "GroundPunch", true},
      {"GroundKick", "GroundKick", true}, {"UseWeapon", "UseWeapon", true},   {"Pickup", "Pickup", true},
      {"Jab", "Jab", true},             {"HeavyPunch", "HeavyPunch", true},   {"Uppercut", "Uppercut", true},
      {"Kick3", "Kick3", true},
      {"Hit1", "Hit1", true},           {"Hit2", "Hit2", true},               {"KnockDown_Up", "KnockDownUp", false},
      {"GroundHit", "GroundHit", false},  // the air states: JumpRunsFromTakeOffToLanding
  };
  Unit u = unit();
  for (const auto& c : cases) {
    // Puts the unit back to a known state, since a case such as KnockDown_Up leaves it in one that
    // does not end by itself.
    u.animator->play("Idle");
    frames(1);
    u.animator->setTrigger(c.trigger);
    frames(1);
    EXPECT_EQ(state(u), c.state) << c.trigger;
    frames(60);
    if (c.backToIdle) {
      EXPECT_EQ(state(u), "Idle") << c.trigger;
    } else {
      EXPECT_NE(state(u), "Idle") << c.trigger << " holds until the code moves on";
    }
  }
  // Chains: the next step's trigger during an attack starts it at once.
  u.animator->play("Idle");
  frames(1);
  u.animator->setTrigger("Punch1");
  // A sixth of a second, so Punch1 is still playing when the second trigger comes.
  frames(10);
  u.animator->setTrigger("Punch2");
  frames(1);
  EXPECT_EQ(state(u), "Punch2");
}

TEST_F(RigTest, OpponentsIdleEveryFrameNeverCutsItsNextAttack) {
  // The opponent calls Ready, and so sets "Idle", every frame while it waits or its AI is off.
  Unit u = unit("Ronin");
  // Half a second of Idle triggers while already idle. If one of them stayed pending, it would end
  // the punch in the frame after it began.
  for (int i = 0; i < 30; ++i) {
    u.animator->setTrigger("Idle");
    frames(1);
  }
  u.animator->setTrigger("Punch1");
  frames(1);
  ASSERT_EQ(state(u), "Punch1");
  frames(20);
  EXPECT_EQ(state(u), "Punch1");
  // Exactly one hit test by now: the impact has been reached, and the earlier Idle triggers did
  // not restart the clip.
  EXPECT_EQ(u.events->count("Check4Hit"), 1u);
  // Its Ready after the attack's duration ends the attack at once.
  u.animator->setTrigger("Idle");
  frames(1);
  EXPECT_EQ(state(u), "Idle");
}

TEST_F(RigTest, HeldDefendGuardsWhileAFiredDefendBlocksOnceAndEndsWithReady) {
  Unit player = unit("Kai");
  player.animator->setBool("Defend", true);
  frames(60);
  EXPECT_EQ(state(player), "Defend");
  EXPECT_EQ(player.events->count("Ready"), 0u) << "a held guard never ends the player's action";
  player.animator->setBool("Defend", false);
  frames(1);
  EXPECT_EQ(state(player), "Idle");

  Unit opponent = unit("Monk", -1);
  // Firing the Bool instead of holding it leads to Block, not Defend. The value reads false one
  // frame later, so it is used up like a trigger.
  opponent.animator->setTrigger("Defend");
  frames(1);
  EXPECT_EQ(state(opponent), "Block");
  EXPECT_FALSE(opponent.animator->getBool("Defend"));
  frames(30);
  EXPECT_EQ(opponent.events->count("Ready"), 1u);
  EXPECT_EQ(state(opponent), "Idle");
}

TEST_F(RigTest, DeathIsFinalAndAnOpponentKilledLyingStaysDown) {
  Unit player = unit("Kai");
  player.animator->setBool("Death", true);
  frames(1);
  EXPECT_EQ(state(player), "Death");
  Unit opponent = unit("Viper", -1);
  opponent.animator->setBool("isDead", true);
  opponent.animator->setTrigger("Death");
  frames(1);
  EXPECT_EQ(state(opponent), "Death");
  // Two seconds of the triggers that would move a living unit on. The player's animator receives
  // none, so it shows that the end of the clip does not leave Death either.
  for (int i = 0; i < 120; ++i) {
    opponent.animator->setTrigger("Idle");  // its every-frame Ready after death
    opponent.animator->setTrigger("Hit1");
    frames(1);
  }
  EXPECT_EQ(state(opponent), "Death");
  EXPECT_EQ(state(player), "Death");

  Unit lying = unit("Tank", -1);
  lying.animator->play("Lying");
  frames(2);
  // Set before the hit, as for an opponent whose last health goes while it lies on the floor. It
  // must take the GroundHit and not switch to the standing Death.
  lying.animator->setBool("isDead", true);
  lying.animator->setTrigger("GroundHit");
  frames(1);
  EXPECT_EQ(state(lying), "GroundHit");
  // Three seconds let the hit play out; the unit then has to settle in Lying in spite of the Idle
  // triggers.
  for (int i = 0; i < 180; ++i) {
    lying.animator->setTrigger("Idle");
    frames(1);
  }
  EXPECT_EQ(state(lying), "Lying");
}

TEST_F(RigTest, KnockDownRunsFromTheLaunchToStandingUp) {
  Unit u = unit();
  const std::pair<const char*, const char*> steps[] = {
      {"KnockDown_Up", "KnockDownUp"}, {"KnockDown_Down", "KnockDownDown"}, {"KnockDown_End", "KnockDownEnd"}};
  for (const auto& [trigger, expected] : steps) {
    u.animator->setTrigger(trigger);
    // Each stage is checked a fifth of a second after its trigger, so it must be held and not
    // merely entered.
    frames(12);
    EXPECT_EQ(state(u), expected);
  }
  // No trigger is set here: KnockDownEnd passes into Lying by itself, and only then is StandUp
  // fired.
  frames(30);
  EXPECT_EQ(state(u), "Lying");
  u.animator->setTrigger("StandUp");
  frames(1);
  EXPECT_EQ(state(u), "StandUp");
  frames(60);
  EXPECT_EQ(state(u), "Idle");
}

TEST_F(RigTest, JumpRunsFromTakeOffToLanding) {
  Unit u = unit();
  Animator& a = *u.animator;
  // Set together with the trigger while isGrounded is still true. The jump must not count as
  // landed in those first frames.
  a.setBool("JumpInProgress", true);
  a.setTrigger("JumpUp");
  frames(2);  // still touching the ground while the take-off speed is applied
  EXPECT_EQ(state(u), "JumpUp");
  a.setBool("isGrounded", false);
  frames(10);
  EXPECT_EQ(state(u), "JumpUp");
  a.setBool("Falling", true);
  frames(1);
  EXPECT_EQ(state(u), "Fall");
  a.setTrigger("JumpKick");
  frames(1);
  EXPECT_EQ(state(u), "JumpKick");
  // All three flags change before the next frame, so the animator sees a finished landing and not
  // a mixture of ground and air.
  a.setBool("isGrounded", true);
  a.setBool("Falling", false);
  a.setBool("JumpInProgress", false);
  frames(1);
  EXPECT_EQ(state(u), "Land");
  frames(15);
  EXPECT_EQ(state(u), "Idle");
}

TEST_F(RigTest, WalkPlaysAtTheUnitsSpeedAndBackwardsOnANegativeOne) {
  Unit u = unit();
  u.animator->setFloat("MovementSpeed", 3);
  frames(1);
  ASSERT_EQ(state(u), "Walk");
  // Taken once the walk has begun, so the frame that entered the state is not measured.
  float t0 = u.animator->currentState().normalizedTime;
  frames(12);
  // Twelve frames are 0.2 s and the clip lasts 0.8 s, so it runs 1.25 times a second at speed 1.
  // At MovementSpeed 3 the normalized time grows by 0.2 × 1.25 × 1.875 = 0.469, and dividing by
  // 0.2 and 1.25 leaves the 1.875 that is expected.
  float perSecond = (u.animator->currentState().normalizedTime - t0) / 0.2f / (1 / 0.8f);
  EXPECT_NEAR(perSecond, 0.625f * 3, 1e-3f) << "0.625 × MovementSpeed times the clip's own rate";
  u.animator->setFloat("MovementSpeed", -2.25f);  // the opponent backing off: minus its squared speed
  frames(1);
  EXPECT_EQ(state(u), "WalkBack");
  // The parameter is negative, yet the state has a clip of its own that plays forwards, so its
  // speed must come out positive.
  EXPECT_GT(u.animator->currentState().speed, 0);
  u.animator->setFloat("MovementSpeed", 0);
  frames(1);
  EXPECT_EQ(state(u), "Idle");
}

TEST_F(RigTest, PosesReadAsMartialArtsWhicheverWayTheUnitFaces) {
  for (int d : {1, -1}) {
    SCOPED_TRACE("facing " + std::to_string(d));
    Unit u = unit("Kai", d);
    // The distance from one point to another along the unit's facing, negative when behind. For d
    // = -1 a fist at x = -0.7 and a chest at 0 give 0.7, so the same limits serve both directions.
    auto ahead = [&](Vec3 p, Vec3 from) { return (p.x - from.x) * static_cast<float>(d); };

    show(u, "Idle", 0);
    EXPECT_GT(joint(u, "Head").y, 1.4f);
    EXPECT_LT(std::max(joint(u, "FootL").y, joint(u, "FootR").y), 0.12f);
    for (const char* hand : {"HandL", "HandR"}) {
      EXPECT_GT(tipOf(u, hand).y, joint(u, "Chest").y) << hand << " guards high";
      EXPECT_GT(ahead(tipOf(u, hand), joint(u, "Chest")), 0.05f) << hand << " guards in front";
    }

    for (auto [state, hand] : {std::pair{"Punch1", "HandL"}, {"Punch2", "HandR"}, {"Punch3", "HandR"}, {"Jab", "HandL"},
                               {"HeavyPunch", "HandR"}}) {
      // Shows the pose at the moment of the hit test, which is when the blow has to look as if it
      // lands.
      show(u, state, eventTime(state, "Check4Hit"));
      Vec3 fist = tipOf(u, hand), chest = joint(u, "Chest");
      // The fifth letter of the hand's name is its side, so "HandL" leads to "UpperArmL".
      Vec3 shoulder = joint(u, std::string("UpperArm") + (hand[4] == 'L' ? "L" : "R"));
      EXPECT_GT(ahead(fist, chest), 0.6f) << state << ": the arm reaches out along the facing";
      EXPECT_NEAR(fist.y, shoulder.y, 0.2f) << state << ": at shoulder height";
      EXPECT_NEAR(fist.z, chest.z, 0.2f) << state << ": straight at the opponent, not sideways";
    }
    for (const char* kick : {"Kick1", "Kick2"}) {
      show(u, kick, eventTime(kick, "Check4Hit"));
      EXPECT_GT(ahead(joint(u, "FootR"), joint(u, "Hips")), 0.6f) << kick;
      EXPECT_GT(joint(u, "FootR").y, 0.85f) << kick << ": the leg is lifted to the hips or above";
    }
    show(u, "Uppercut", eventTime("Uppercut", "Check4Hit"));
    EXPECT_GT(tipOf(u, "HandR").y, joint(u, "Head").y) << "the uppercut drives the fist up past the chin";
    EXPECT_GT(ahead(tipOf(u, "HandR"), joint(u, "Chest")), 0.3f) << "in front of the body";
    show(u, "Kick3", eventTime("Kick3", "Check4Hit"));
    EXPECT_GT(ahead(joint(u, "FootL"), joint(u, "Hips")), 0.5f) << "Kick3 kicks with the lead leg";
    EXPECT_GT(joint(u, "FootL").y, 1.1f) << "Kick3 is a high kick";

    u.animator->setBool("isGrounded", false);  // or it lands at once
    // This clip has no Check4Hit event to take the time from, so the moment is given directly.
    show(u, "JumpKick", 0.7f);
    u.animator->setBool("isGrounded", true);
    EXPECT_GT(ahead(joint(u, "FootR"), joint(u, "Hips")), 0.7f);
    EXPECT_NEAR(joint(u, "FootR").y, joint(u, "Hips").y, 0.25f) << "the flying kick is level";

    show(u, "GroundPunch", eventTime("GroundPunch", "Check4Hit"));
    EXPECT_LT(tipOf(u, "HandR").y, 0.35f);
    EXPECT_GT(ahead(tipOf(u, "HandR"), joint(u, "Hips")), 0.4f);
    show(u, "GroundKick", eventTime("GroundKick", "Check4Hit"));
    EXPECT_LT(joint(u, "FootR").y, 0.2f);
    EXPECT_GT(ahead(joint(u, "FootR"), joint(u, "Hips")), 0.45f);

    // KnockDownEnd is shown just short of its end, where it would pass into Lying. Death stays in
    // its state and can be shown at 1.
    for (auto [state, t] : {std::pair{"Lying", 0.0f}, {"KnockDownEnd", 0.99f}, {"GroundHit", 0.0f}, {"Death", 1.0f}}) {
      show(u, state, t);
      Vec3 head = joint(u, "Head"), hips = joint(u, "Hips");
      EXPECT_LT(std::max(head.y, hips.y), 0.35f) << state << ": down on the floor";
      EXPECT_LT(std::abs(head.y - hips.y), 0.15f) << state << ": flat";
      // Negative means behind: with the hips at 0 and the unit facing +x, the head must lie beyond
      // -0.45.
      EXPECT_LT(ahead(head, hips), -0.45f) << state << ": fallen back, away from the opponent";
    }
  }
}

TEST_F(RigTest, EveryBuildStandsOnTheFloorAndLiesFlatOnIt) {
  const auto& c = *content->controller;
  for (const auto& [name, build] : content->builds) {
    SCOPED_TRACE(name);
    Unit u = unit(name);
    // No standing clip pushes a foot through the floor, at any time of the clip.
    for (const auto& s : c.states) {
      // States on the floor or in the air are left out, since the feet are not meant to carry the
      // body there.
      if (s.hasTag("down") || s.name == "JumpUp" || s.name == "Fall" || s.name == "JumpKick") continue;
      for (int i = 0; i <= 20; ++i) {
        // Takes 21 samples in steps of 0.05. The last is held at 0.999 because at 1 the state
        // could be left or a loop begin again.
        show(u, s.name, std::min(0.999f, static_cast<float>(i) / 20));
        float lowest = std::min(joint(u, "FootL").y, joint(u, "FootR").y);
        EXPECT_GT(lowest, -0.04f) << s.name << " at " << i / 20.0;
      }
    }
    show(u, "Idle", 0);
    // The foot joint sits above the sole, at a height that grows with the build: 0.07 for height
    // 1, about 0.081 for height 1.16.
    EXPECT_NEAR(joint(u, "FootL").y, 0.07f * build.height, 0.04f);
    show(u, "Lying", 0);
    // The first bone's radius is scaled like the body. Lying flat, the middle of the hips is one
    // radius above the floor.
    float radius = u.rig.bones.front().radius * build.height;
    EXPECT_NEAR(joint(u, "Hips").y, radius, 0.03f) << "the hips rest on the floor";
  }
}

TEST_F(RigTest, BuildsCoverTheRosterAndNoTwoLookAlike) {
  const std::set<std::string> roster = {"Kai",  "Mira", "Bo",    "Suri",  "Dax",     "Yuna",        "Ronin",
                                        "Tank", "Viper", "Monk", "Shade", "Brute", "Kestrel", "Grandmaster"};
  std::set<std::string> names;
  for (const auto& [name, b] : content->builds) names.insert(name);
  // Comparing whole sets finds a missing build as well as one that is not in the roster.
  EXPECT_EQ(names, roster);
  // Starting b after a compares each pair once and no build with itself, 91 pairs for 14 builds.
  // Two builds may share a height or their proportions, but not both.
  for (auto a = content->builds.begin(); a != content->builds.end(); ++a)
    for (auto b = std::next(a); b != content->builds.end(); ++b)
      EXPECT_FALSE(a->second.height == b->second.height && a->second.proportions == b->second.proportions)
          << a->first << " and " << b->first << " share a build";
}

TEST_F(RigTest, FighterModelGetsNamedBonesAndTheSharedAnimator) {
  Unit u = unit("Brute");
  const Rig& rig = *content->rig;
  Transform* rigRoot = u.model->transform().find("Rig");
  ASSERT_TRUE(rigRoot);
  EXPECT_EQ(u.rig.root, &rigRoot->gameObject());
  EXPECT_NEAR(rigRoot->localScale.y, 1.16f, 1e-6f);
  EXPECT_EQ(rigRoot->localRotation, Quat::euler(0, rig.facingYaw, 0));
  ASSERT_EQ(u.rig.transforms.size(), rig.bones.size());
  for (size_t i = 0; i < rig.bones.size(); ++i) {
    const RigBone& b = rig.bones[i];
    Transform* t = u.rig.transforms[i];
    EXPECT_EQ(t->gameObject().name(), b.name);
    // A bone with an empty parent name is the top of the skeleton and hangs directly under the Rig
    // object.
    EXPECT_EQ(t->parent()->gameObject().name(), b.parent.empty() ? "Rig" : b.parent);
  }
  // The unit's bones are its own copy with the build's proportions applied; the shared rig must
  // keep its original offsets for the other fighters.
  EXPECT_GT(u.rig.bones[rig.findBone("UpperArmL")].offset.x, rig.bones[rig.findBone("UpperArmL")].offset.x)
      << "a broad build has wider shoulders";
  EXPECT_EQ(u.animator->controller(), content->controller);
  EXPECT_TRUE(u.animator->applyRootMotion);

  LogCapture logs;
  Unit unknown = unit("Nobody");
  EXPECT_TRUE(logs.hasContaining(LogLevel::Warning, "No fighter build named 'Nobody'"));
  // An unknown name is not fatal: the model is still built, at the plain scale of 1.
  EXPECT_NEAR(unknown.rig.root->transform().localScale.x, 1.0f, 1e-6f);
}

TEST_F(RigTest, FinisherLungesForwardByRootMotion) {
  // The model's offset, as the player's transfer reads it: world += local * -d.
  for (int d : {1, -1}) {
    Unit u = unit("Kai", d);
    frames(1);
    Vec3 start = u.root->transform().position();
    u.animator->setTrigger("Punch3");
    for (int i = 0; i < 40; ++i) {
      // Ticks one frame at a time because the offset has to be moved over after each of them, as
      // the player's code does.
      engine.tick();
      Vec3 local = u.model->transform().localPosition;
      u.root->transform().translate(local * static_cast<float>(-d));
      // Cleared once the root has taken it over; otherwise the same offset would be added again in
      // the next frame.
      u.model->transform().localPosition = Vec3::zero();
    }
    // Multiplied by d so that a lunge along -x by a unit facing that way also counts as forward:
    // -0.25 times -1 gives 0.25.
    float moved = (u.root->transform().position().x - start.x) * static_cast<float>(d);
    EXPECT_NEAR(moved, 0.25f, 1e-3f) << "facing " << d;
  }
}

}  // namespace
}  // namespace qv::test
