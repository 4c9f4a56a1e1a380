/*
 * Plays animator controllers on real engine objects and checks the states, events, callbacks and
 * bone poses that result. Clips and controllers are parsed from JSON text; the fixture registers
 * the shared clips, and animated() builds a model with one bone, an event recorder and an
 * animator. Time moves either by frames(n), at 1/60 s a frame, or by advance(seconds) on the
 * animator itself, and both add to the same playback. Expected values therefore follow from frame
 * counts and clip lengths. The last tests cover interpolation, refused data, state hashes and an
 * animator without a controller.
 */
#include "platform/animation.h"

#include <gmock/gmock.h>

#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records the animation events its object receives: "name", "name:text" or "name:number".
class EventLog : public Component {
 public:
  // Binds a fixed list of names. Gloat, Bow and NobodyListens are not on it, which lets tests send
  // events that this component does not receive. The names are string literals, so the captured
  // pointers stay valid.
  explicit EventLog(std::vector<std::string>& log) : log_(log) {
    for (const char* m : {"Check4Hit", "Ready", "Step", "PlaySFX", "Shake", "Begin"})
      bindMethod(m, [this, m](const Arg& a) { note(m, a); });
  }
  // Called after the event has been logged, from inside the animator's playback, so a test can
  // interfere in the middle of an advance.
  std::function<void(std::string_view)> onEvent;

 private:
  // The pointer form of any_cast gives null for another type, so an event without an argument is
  // logged by its bare name. A number is cut to four characters: 0.25 becomes "0.250000" and then
  // "0.25".
  void note(const char* m, const Arg& a) {
    std::string line = m;
    if (const auto* s = std::any_cast<std::string>(&a)) line += ":" + *s;
    if (const auto* f = std::any_cast<float>(&a)) line += ":" + std::to_string(*f).substr(0, 4);
    log_.push_back(line);
    if (onEvent) onEvent(m);
  }
  std::vector<std::string>& log_;
};

// Records the state callbacks it gets.
class StateLog : public StateBehaviour {
 public:
  // With updates off, the log keeps just enter and exit, while times is still filled on each
  // update.
  explicit StateLog(std::vector<std::string>& log, bool updates = true) : log_(log), updates_(updates) {}
  std::vector<float> times;  // normalized times seen by onStateUpdate
  void onStateEnter(Animator&, const StateInfo& s) override { log_.push_back("enter:" + s.name); }
  void onStateUpdate(Animator&, const StateInfo& s) override {
    times.push_back(s.normalizedTime);
    if (updates_) log_.push_back("update:" + s.name);
  }
  void onStateExit(Animator&, const StateInfo& s) override { log_.push_back("exit:" + s.name); }

 private:
  std::vector<std::string>& log_;
  bool updates_;
};

// Clips shared by the tests: a 1 s loop, a 0.5 s attack with an impact and an end, a 1 s loop
// with two steps, and a 1 s loop that slides the model 2 units along z.
constexpr const char* kClips[] = {
    R"({"name": "hold", "length": 1, "loop": true, "poses": [{"t": 0, "rot": {"Arm": [0, 0, 0]}}]})",
    R"({"name": "swing", "length": 0.5, "poses": [{"t": 0, "rot": {"Arm": [0, 0, 0]}}, {"t": 1, "rot": {"Arm": [-90, 0, 0]}}],
        "events": [{"t": 0.9, "function": "Ready"}, {"t": 0.4, "function": "Check4Hit"}]})",
    R"({"name": "steps", "length": 1, "loop": true, "events": [{"t": 0.25, "function": "Step", "text": "a"},
        {"t": 0.75, "function": "Step", "text": "b"}]})",
    R"({"name": "slide", "length": 1, "loop": true, "rootMotion": [{"t": 0, "pos": [0, 0, 0]}, {"t": 1, "pos": [0, 0, 2]}]})",
};

// Gives each test its own engine, with the shared clips already registered. The pointers model and
// arm refer to the latest call of animated(), while events collects from all models a test builds.
class AnimatorTest : public EngineTest {
 protected:
  AnimatorTest() {
    for (const char* text : kClips) {
      // Clips are stored under the name in their own text, which is how the controllers refer to
      // them.
      auto clip = parseAnimationClip(text);
      engine.resources().add<AnimationClip>(clip->name, clip);
    }
  }

  /// A model object with one bone "Arm", an event log and an animator playing `controller`.
  Animator& animated(std::string_view controller) {
    // Clips are looked up while the controller is parsed, so a test that needs a clip of its own
    // must register it before calling animated().
    auto c = parseAnimatorController(controller, clipsIn(engine.resources()));
    EXPECT_TRUE(c);
    model = &engine.createObject("model");
    arm = &engine.createObject("Arm", &model->transform());
    model->addComponent<EventLog>(events);
    auto& a = model->addComponent<Animator>();
    a.setController(c);
    return a;
  }

  std::string state(const Animator& a) const { return a.currentState().name; }

  std::vector<std::string> events;
  GameObject* model = nullptr;
  GameObject* arm = nullptr;
};

// Idle (a loop) and Attack (0.5 s): a trigger from any state, back by exit time or by "Idle".
constexpr const char* kAttackController = R"({
  "name": "t",
  "parameters": [{"name": "Attack", "type": "trigger"}, {"name": "Idle", "type": "trigger"},
                 {"name": "Go", "type": "trigger"}],
  "states": [{"name": "Idle", "clip": "hold"}, {"name": "Attack", "clip": "swing"}, {"name": "Other", "clip": "hold"}],
  "transitions": [
    {"from": "Any", "to": "Attack", "conditions": ["Attack"], "canTransitionToSelf": true},
    {"from": "Attack", "to": "Idle", "exitTime": 1},
    {"from": ["Idle", "Attack"], "to": "Idle", "conditions": ["Idle"]},
    {"from": "Idle", "to": "Other", "conditions": ["Go"]}
  ]})";

TEST_F(AnimatorTest, TriggerFiresItsTransitionOnceAndIsSpent) {
  Animator& a = animated(kAttackController);
  frames(1);
  EXPECT_EQ(state(a), "Idle");
  a.setTrigger("Attack");
  EXPECT_TRUE(a.getBool("Attack"));
  frames(1);
  EXPECT_EQ(state(a), "Attack");
  EXPECT_FALSE(a.getBool("Attack"));
  // Six frames into a 0.5 s state make 0.1 / 0.5 = 0.2. Attack may transition to itself, so a
  // trigger left set would restart it each frame and hold the time near 0.03.
  frames(5);
  EXPECT_EQ(state(a), "Attack") << "a spent trigger does not restart the state";
  EXPECT_GT(a.currentState().normalizedTime, 0.15f);

  // "Idle" while Idle plays is spent on the spot; it must not linger and cut the next attack.
  a.setTrigger("Idle");
  frames(1);
  EXPECT_EQ(state(a), "Idle");
  a.setTrigger("Idle");
  frames(1);
  EXPECT_FALSE(a.getBool("Idle"));
  a.setTrigger("Attack");
  frames(3);
  EXPECT_EQ(state(a), "Attack");

  // A trigger no transition can take yet waits for one; resetTrigger withdraws it.
  a.setTrigger("Go");
  frames(2);
  EXPECT_EQ(state(a), "Attack");
  // Five of the attack's 30 frames have run, so these pass its end. The exit leads to Idle, where
  // the waiting Go can at last be taken and leads on to Other.
  frames(30);
  EXPECT_EQ(state(a), "Other");
  a.play("Idle");
  a.setTrigger("Go");
  a.resetTrigger("Go");
  frames(2);
  EXPECT_EQ(state(a), "Idle");
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheEndOfTheStateAndForItsConditions) {
  Animator& a = animated(kAttackController);
  frames(1);
  a.setTrigger("Attack");
  frames(1);  // Attack entered at the start of this frame's animation step, then 1/60 s played
  // 29 frames in all, about 0.483 s, are just short of the 0.5 s end; the next frame reaches it.
  frames(28);
  EXPECT_EQ(state(a), "Attack");
  frames(1);
  EXPECT_EQ(state(a), "Idle") << "0.5 s after the trigger the attack is over";
  // The clip lists Ready at 0.9 before Check4Hit at 0.4, yet they arrive by time, at 0.45 s and
  // 0.2 s.
  EXPECT_THAT(events, ElementsAre("Check4Hit", "Ready"));

  // One long frame runs through the whole attack and on into Idle, to the exact time.
  events.clear();
  a.setTrigger("Attack");
  // 0.5 s finish the attack and the remaining 0.3 s go to Idle, whose clip lasts 1 s, so its time
  // reads 0.3. Dropping the remainder at the transition would show 0 here.
  a.advance(0.8);
  EXPECT_EQ(state(a), "Idle");
  EXPECT_NEAR(a.currentState().normalizedTime, 0.3f, 1e-4f);
  EXPECT_THAT(events, ElementsAre("Check4Hit", "Ready"));

  // Exit time and a condition: both must hold.
  Animator& b = animated(R"({"name": "c", "parameters": [{"name": "go", "type": "bool"}],
    "states": [{"name": "A", "clip": "hold"}, {"name": "B", "clip": "hold"}],
    "transitions": [{"from": "A", "to": "B", "exitTime": 0.5, "conditions": ["go"]}]})");
  // Passes the exit time of 0.5 without the condition. The exit time stays met afterwards, so once
  // the bool is set a step of 0.01 s is enough and no second pass is needed.
  b.advance(0.8);
  EXPECT_EQ(state(b), "A");
  b.setBool("go", true);
  b.advance(0.01);
  EXPECT_EQ(state(b), "B");
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveEveryStateButAFinalOne) {
  Animator& a = animated(R"({"name": "c",
    "parameters": [{"name": "Hit", "type": "trigger"}, {"name": "Dead", "type": "bool"}, {"name": "Walk", "type": "bool"}],
    "states": [{"name": "Idle", "clip": "hold"}, {"name": "Walk", "clip": "steps"}, {"name": "Hit", "clip": "swing"},
               {"name": "Dead", "clip": "hold", "final": true}],
    "transitions": [{"from": "Any", "to": "Dead", "conditions": ["Dead"]},
                    {"from": "Any", "to": "Hit", "conditions": ["Hit"], "canTransitionToSelf": true},
                    {"from": "Idle", "to": "Walk", "conditions": ["Walk"]}]})");
  a.setBool("Walk", true);
  frames(2);
  ASSERT_EQ(state(a), "Walk");
  a.setTrigger("Hit");
  frames(1);
  EXPECT_EQ(state(a), "Hit");
  frames(10);
  // Eleven frames into the 0.5 s clip this is about 0.37; a restart followed by one frame gives
  // about 0.03.
  float before = a.currentState().normalizedTime;
  a.setTrigger("Hit");
  frames(1);
  EXPECT_LT(a.currentState().normalizedTime, before) << "a second hit restarts the reaction";

  // Unlike the trigger, the bool stays true, so its condition holds in each later frame. The
  // transition lacks canTransitionToSelf, which keeps Dead running instead of starting it anew.
  a.setBool("Dead", true);
  frames(1);
  EXPECT_EQ(state(a), "Dead");
  frames(10);
  EXPECT_GT(a.currentState().normalizedTime, 0.15f) << "a held bool does not re-enter the state every frame";
  a.setTrigger("Hit");
  frames(2);
  EXPECT_EQ(state(a), "Dead") << "any-state transitions do not leave a final state";
}

TEST_F(AnimatorTest, EventsFireOnceEachInOrderAcrossLongFramesAndLoops) {
  Animator& a = animated(R"({"name": "c", "states": [{"name": "Walk", "clip": "steps"}]})");
  a.advance(2.6);  // passes 0.25, 0.75, 1.25, 1.75, 2.25
  EXPECT_THAT(events, ElementsAre("Step:a", "Step:b", "Step:a", "Step:b", "Step:a"));
  events.clear();
  // From 2.6 to 2.7 nothing is passed; the next step, to 2.8, passes the event at 2.75.
  a.advance(0.1);
  EXPECT_THAT(events, IsEmpty());
  a.advance(0.1);
  EXPECT_THAT(events, ElementsAre("Step:b"));

  // Frame by frame over three passes: three of each, never doubled at a frame boundary.
  events.clear();
  // 180 frames are 3 s, from 2.8 to 5.8: Step:a falls at 3.25, 4.25 and 5.25, Step:b at 3.75, 4.75
  // and 5.75.
  frames(180);
  EXPECT_EQ(std::count(events.begin(), events.end(), "Step:a"), 3);
  EXPECT_EQ(std::count(events.begin(), events.end(), "Step:b"), 3);
}

TEST_F(AnimatorTest, EventsCarryTheirArgumentToEveryComponentAndNeedNoReceiver) {
  auto clip = parseAnimationClip(R"({"name": "cues", "length": 1, "events": [
      {"t": 0, "function": "Begin"}, {"t": 0.5, "function": "PlaySFX", "text": "Whoosh"},
      {"t": 0.5, "function": "Shake", "number": 0.25}, {"t": 0.6, "function": "NobodyListens"},
      {"t": 1, "function": "Ready"}]})");
  engine.resources().add<AnimationClip>("cues", clip);
  Animator& a = animated(R"({"name": "c", "states": [{"name": "S", "clip": "cues"}, {"name": "T", "clip": "hold"}],
                            "transitions": [{"from": "S", "to": "T", "exitTime": 1}]})");
  std::vector<std::string> second;
  model->addComponent<EventLog>(second);
  LogCapture logs;
  // An advance of zero still enters the first state, which sends the event at time 0 without any
  // time passing.
  a.advance(0);
  EXPECT_THAT(events, ElementsAre("Begin")) << "an event at the entry time fires on entry";
  // The step is longer than the clip, so it passes the remaining events and the exit in one go.
  // PlaySFX and Shake share the time 0.5 and keep the order the clip gives them.
  a.advance(2);
  EXPECT_THAT(events, ElementsAre("Begin", "PlaySFX:Whoosh", "Shake:0.25", "Ready"))
      << "an event at the exit time fires before the state is left";
  EXPECT_EQ(second, events);
  EXPECT_EQ(state(a), "T");
  // Sending NobodyListens logs nothing by itself. The report of a missing receiver belongs to the
  // animator's start, and no frame runs in this test.
  EXPECT_EQ(logs.count(LogLevel::Warning) + logs.count(LogLevel::Error), 0u);
}

// Binds "Gloat", in its constructor or, when asked, only in awake.
class Gloater : public Component {
 public:
  // Binding late, in awake, stands for a component whose methods are not yet known when it is
  // added; a receiver check made too early would miss it.
  explicit Gloater(bool inAwake = false) : inAwake_(inAwake) {
    if (!inAwake_) bind();
  }
  int calls = 0;

 protected:
  void awake() override {
    if (inAwake_) bind();
  }

 private:
  void bind() { bindMethod("Gloat", [this] { ++calls; }); }
  bool inAwake_;
};

std::vector<std::string> errorLines(const LogCapture& logs) {
  std::vector<std::string> out;
  for (const auto& l : logs.lines())
    if (l.level == LogLevel::Error) out.push_back(l.text);
  return out;
}

// A loop that gloats in two states, and the attack.
constexpr const char* kTauntController = R"({"name": "c", "states": [{"name": "A", "clip": "taunt"},
    {"name": "B", "clip": "taunt"}, {"name": "C", "clip": "swing"}]})";

TEST_F(AnimatorTest, EventWithoutReceiverIsOneErrorLineWhenTheAnimatorStarts) {
  auto clip = parseAnimationClip(R"({"name": "taunt", "length": 0.25, "loop": true, "events": [
      {"t": 0.5, "function": "Gloat"}, {"t": 0.6, "function": "Ready"}]})");
  engine.resources().add<AnimationClip>("taunt", clip);
  LogCapture logs;
  // States A and B both play the clip, yet the expected report is a single line: it goes by event
  // and clip, not by state. The events of C have a receiver and add nothing.
  Animator& a = animated(kTauntController);
  EXPECT_THAT(errorLines(logs), IsEmpty()) << "the check waits for start, when the object is complete";
  frames(120);  // eight passes, each sending Gloat to nobody
  EXPECT_THAT(errorLines(logs), ElementsAre("Animation event Gloat of clip taunt has no receiver on model"));
  // 120 frames are 2 s, or eight passes of 0.25 s, with Ready at 0.15 s into each.
  EXPECT_EQ(std::count(events.begin(), events.end(), "Ready"), 8) << "the clip plays on, its other events arrive";

  // A controller given after start is checked at once; what was reported stays reported.
  a.setController(parseAnimatorController(kTauntController, clipsIn(engine.resources())));
  EXPECT_EQ(errorLines(logs).size(), 1u);
  // Gloat was reported for the clip taunt, but a different clip makes it a new fault, so bow adds
  // two lines: one for Bow and one for Gloat.
  auto other = parseAnimationClip(R"({"name": "bow", "length": 1, "events": [{"t": 0.5, "function": "Bow"},
      {"t": 0.7, "function": "Gloat"}]})");
  engine.resources().add<AnimationClip>("bow", other);
  a.setController(parseAnimatorController(R"({"name": "d", "states": [{"name": "S", "clip": "bow"}]})",
                                          clipsIn(engine.resources())));
  EXPECT_THAT(errorLines(logs), ElementsAre("Animation event Gloat of clip taunt has no receiver on model",
                                            "Animation event Bow of clip bow has no receiver on model",
                                            "Animation event Gloat of clip bow has no receiver on model"));
  frames(120);
  EXPECT_EQ(errorLines(logs).size(), 3u);
}

TEST_F(AnimatorTest, OnlyComponentsOfTheAnimatorsOwnObjectReceiveItsEvents) {
  auto clip = parseAnimationClip(R"({"name": "taunt", "length": 0.25, "loop": true,
      "events": [{"t": 0.5, "function": "Gloat"}]})");
  engine.resources().add<AnimationClip>("taunt", clip);
  // Where the receiver sits relative to the animator. The awake case adds it to the same object
  // after the animator, with its method still unbound.
  enum class Where { Self, SelfDisabled, SelfBoundInAwakeAfterTheAnimator, Parent, Child };
  struct Case {
    const char* name;
    Where where;
    bool received;
  } cases[] = {
      {"self", Where::Self, true},
      {"disabled", Where::SelfDisabled, true},  // messages reach disabled components too
      {"awake", Where::SelfBoundInAwakeAfterTheAnimator, true},
      {"parent", Where::Parent, false},
      {"child", Where::Child, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture logs;
    // The model gets a parent and a child so that neighbours in both directions can be tried.
    // Names differ by case because the error line spells out the path, such as
    // unit-parent/model-parent.
    GameObject& unit = engine.createObject(std::string("unit-") + c.name);
    const std::string name = std::string("model-") + c.name;
    GameObject& object = engine.createObject(name, &unit.transform());
    GameObject& child = engine.createObject("child", &object.transform());
    Gloater* gloater = nullptr;
    if (c.where == Where::Self || c.where == Where::SelfDisabled) gloater = &object.addComponent<Gloater>();
    if (c.where == Where::SelfDisabled) gloater->setEnabled(false);
    if (c.where == Where::Parent) gloater = &unit.addComponent<Gloater>();
    if (c.where == Where::Child) gloater = &child.addComponent<Gloater>();
    object.addComponent<Animator>().setController(parseAnimatorController(
        R"({"name": "g", "states": [{"name": "A", "clip": "taunt"}]})", clipsIn(engine.resources())));
    // Added after setController on purpose: the check has to wait until the object is complete, or
    // this case would report a receiver that does arrive.
    if (c.where == Where::SelfBoundInAwakeAfterTheAnimator) gloater = &object.addComponent<Gloater>(true);
    // 30 frames are 0.5 s, two passes of the clip, so the event comes up at 0.125 s and 0.375 s.
    frames(30);
    if (c.received) {
      EXPECT_THAT(errorLines(logs), IsEmpty());
      EXPECT_GT(gloater->calls, 0);
    } else {
      EXPECT_THAT(errorLines(logs),
                  ElementsAre("Animation event Gloat of clip taunt has no receiver on unit-" + std::string(c.name) +
                              "/" + name));
      EXPECT_EQ(gloater->calls, 0);
    }
    // Destroying the unit takes the model and the child with it; the frame lets that finish before
    // the next case builds its own.
    engine.destroy(unit);
    frames(1);
  }
}

TEST_F(AnimatorTest, EventsOfAStateLeftEarlyDoNotFire) {
  Animator& a = animated(kAttackController);
  a.setTrigger("Attack");
  frames(5);
  // Five frames are about 0.083 s, while the first event of the swing lies at 0.4 × 0.5 = 0.2 s.
  // Leaving now must drop both events, not deliver them late or on exit.
  a.setTrigger("Idle");  // 0.08 s in: before the impact at 0.2 s
  frames(60);
  EXPECT_THAT(events, IsEmpty());
}

TEST_F(AnimatorTest, EventThatDisablesItsAnimatorStopsThePlayback) {
  Animator& a = animated(R"({"name": "c", "states": [{"name": "Walk", "clip": "steps"}]})");
  model->getComponent<EventLog>()->onEvent = [&](std::string_view) { a.setEnabled(false); };
  // Without the interruption this step would send five events. The animator is switched off from
  // within its own advance, which must notice and stop after the first.
  a.advance(2.6);
  EXPECT_THAT(events, ElementsAre("Step:a"));
  EXPECT_EQ(AnimationSystem::of(engine).animatorCount(), 0u);
}

TEST_F(AnimatorTest, RootMotionMovesTheModelsLocalPositionWhenApplied) {
  struct Case {
    bool loop, apply;
    // The clip slides 2 units in its 1 s. Looping for 1.5 s gives 2 + 1 = 3, without a jump back
    // at the wrap; not looping stops at 2; without applying, the model stays put.
    float expected;  // z after 1.5 s
  } cases[] = {{true, true, 3.0f}, {false, true, 2.0f}, {true, false, 0.0f}};
  for (const auto& c : cases) {
    // The loop setting of the state overrides that of the clip, which loops by itself; the second
    // case depends on this.
    std::string controller = R"({"name": "c", "states": [{"name": "S", "clip": "slide", "loop": )" +
                             std::string(c.loop ? "true" : "false") + "}]}";
    Animator& a = animated(controller);
    a.applyRootMotion = c.apply;
    // The units move themselves by the offset after each frame and reset it, as here.
    float moved = 0;
    for (int i = 0; i < 90; ++i) {
      engine.tick();
      // Adds up the offset of each frame, which works because root motion is added to the position
      // as a step. Were the clip's absolute position written instead, the sum would come out far
      // too large.
      moved += model->transform().localPosition.z;
      model->transform().localPosition = Vec3::zero();
    }
    EXPECT_NEAR(moved, c.expected, 1e-3f) << "loop " << c.loop << " apply " << c.apply;
    engine.destroy(*model);
  }
}

TEST_F(AnimatorTest, StateBehavioursHearEnterUpdateAndExitInOrder) {
  Animator& a = animated(kAttackController);
  std::vector<std::string> calls;
  auto idle = std::make_shared<StateLog>(calls);
  // Added before the first frame, so the behaviour also hears the entry into the starting state.
  ASSERT_TRUE(a.addStateBehaviour("Idle", idle));
  ASSERT_TRUE(a.addStateBehaviour("Attack", std::make_shared<StateLog>(calls)));
  frames(1);
  EXPECT_THAT(calls, ElementsAre("enter:Idle", "update:Idle"));
  calls.clear();
  a.setTrigger("Attack");
  frames(1);
  // The trigger is taken before the frame's time is played, so Idle gets its exit without another
  // update.
  EXPECT_THAT(calls, ElementsAre("exit:Idle", "enter:Attack", "update:Attack"));
  calls.clear();
  a.advance(1);  // the attack ends in the middle of this frame
  // Attack gets an update for the part up to its end before it is left, and Idle one for the rest
  // of the same step.
  EXPECT_THAT(calls, ElementsAre("update:Attack", "exit:Attack", "enter:Idle", "update:Idle"));
  calls.clear();
  a.play("Attack", 0.5f);
  EXPECT_THAT(calls, IsEmpty()) << "play switches at the next advance";
  // Carries out the pending switch with no time added, which is why the start time of 0.5 can be
  // compared exactly.
  a.advance(0);
  EXPECT_THAT(calls, ElementsAre("exit:Idle", "enter:Attack", "update:Attack"));
  EXPECT_FLOAT_EQ(a.currentState().normalizedTime, 0.5f);
  EXPECT_EQ(a.getStateBehaviour<StateLog>("Idle"), idle.get());

  LogCapture logs;
  EXPECT_FALSE(a.addStateBehaviour("Nowhere", std::make_shared<StateLog>(calls)));
  EXPECT_TRUE(logs.hasContaining(LogLevel::Warning, "Nowhere"));
}

TEST_F(AnimatorTest, LoopingStateShowsItsEndOnceInUnwrappedTime) {
  // How a panel notices the end of its show animation: the stored time crosses 1.0 once.
  Animator& a = animated(R"({"name": "c", "states": [{"name": "Show", "clip": "hold"}]})");
  std::vector<std::string> calls;
  // Updates are left out of the log because just the recorded times matter here.
  auto show = std::make_shared<StateLog>(calls, false);
  a.addStateBehaviour("Show", show);
  frames(150);
  int crossings = 0;
  float last = 0;
  for (float t : show->times) {
    // 150 frames of a 1 s loop run the time up to 2.5, so it passes 1.0 once and stays above. A
    // time wrapped to each pass would fall back at the loop and could not be used this way.
    if (last < 1.0f && t >= 1.0f) ++crossings;
    last = t;
  }
  EXPECT_EQ(crossings, 1);
  EXPECT_NEAR(a.currentState().normalizedTime, 2.5f, 1e-3f);
  EXPECT_NEAR(a.currentState().length, 1.0f, 1e-6f);
}

TEST_F(AnimatorTest, ParametersByNameAndTheirMismatches) {
  Animator& a = animated(R"({"name": "c",
    "parameters": [{"name": "speed", "type": "float", "default": 1.5}, {"name": "count", "type": "int", "default": 2},
                   {"name": "on", "type": "bool", "default": true}, {"name": "go", "type": "trigger"}],
    "states": [{"name": "S", "clip": "hold"}]})");
  EXPECT_FLOAT_EQ(a.getFloat("speed"), 1.5f);
  EXPECT_EQ(a.getInt("count"), 2);
  EXPECT_TRUE(a.getBool("on"));
  a.setFloat("speed", -2.25f);
  a.setInt("count", 7);
  a.setFloat("count", 3.6f);  // an int takes a float rounded
  EXPECT_FLOAT_EQ(a.getFloat("speed"), -2.25f);
  EXPECT_EQ(a.getInt("count"), 4);
  a.setBool("go", true);  // a bool write on a trigger fires it
  EXPECT_TRUE(a.getBool("go"));
  a.resetTrigger("go");
  EXPECT_FALSE(a.getBool("go"));

  LogCapture logs;
  a.setBool("Missing", true);
  a.setTrigger("Missing");
  EXPECT_FALSE(a.getBool("Missing"));
  EXPECT_FLOAT_EQ(a.getFloat("Other"), 0.0f);
  EXPECT_FALSE(a.hasParameter("Missing"));
  // Missing is used by three calls and Other by one, which makes two lines, not four. The reads
  // fall back to false and 0, and hasParameter asks without a warning.
  EXPECT_EQ(logs.count(LogLevel::Warning), 2u) << "one line per unknown name";
  EXPECT_TRUE(logs.has(LogLevel::Warning, "Parameter 'Missing' does not exist on the animator of model"));
  // Comes after the count above, since a write of the wrong type is a warning of its own.
  a.setFloat("on", 1);
  EXPECT_TRUE(logs.hasContaining(LogLevel::Warning, "'on' is not a number"));
}

TEST_F(AnimatorTest, BoolHeldOrFiredAsATrigger) {
  // One name serves a side that holds it (a guard) and a side that fires it (a block).
  Animator& a = animated(R"({"name": "c", "parameters": [{"name": "Defend", "type": "bool"}],
    "states": [{"name": "Idle", "clip": "hold"}, {"name": "Guard", "clip": "hold"}, {"name": "Block", "clip": "swing"}],
    "transitions": [{"from": "Any", "to": "Block", "conditions": [{"parameter": "Defend", "mode": "Triggered"}]},
                    {"from": "Idle", "to": "Guard", "conditions": ["Defend"]},
                    {"from": "Guard", "to": "Idle", "conditions": ["!Defend"]},
                    {"from": "Block", "to": "Idle", "exitTime": 1}]})");
  // A held bool does not satisfy the Triggered condition, so the any-state transition to Block
  // stays shut and Guard is reached instead.
  a.setBool("Defend", true);
  frames(2);
  EXPECT_EQ(state(a), "Guard");
  EXPECT_TRUE(a.getBool("Defend"));
  a.setBool("Defend", false);
  frames(1);
  EXPECT_EQ(state(a), "Idle");
  // Fires the same bool. Now the Triggered condition holds and Block is taken, although Idle also
  // has a plain Defend condition leading to Guard.
  a.setTrigger("Defend");
  frames(1);
  EXPECT_EQ(state(a), "Block");
  EXPECT_FALSE(a.getBool("Defend")) << "the transition spent the fired bool";
  // Block ends after 30 frames. Had the bool stayed true, Idle would have moved on to Guard in the
  // remaining ten.
  frames(40);
  EXPECT_EQ(state(a), "Idle");
  EXPECT_THAT(events, ElementsAre("Check4Hit", "Ready"));
}

TEST_F(AnimatorTest, ReenabledAnimatorStartsOverUnlessToldToKeepItsState) {
  for (bool keep : {false, true}) {
    Animator& a = animated(kAttackController);
    std::vector<std::string> calls;
    a.addStateBehaviour("Idle", std::make_shared<StateLog>(calls, false));
    a.keepStateOnDisable = keep;
    frames(1);
    a.setTrigger("Go");
    frames(1);
    ASSERT_EQ(state(a), "Other");
    a.setTrigger("Attack");  // pending when the object goes away
    model->setActive(false);
    frames(1);
    model->setActive(true);
    // Checked before any frame runs: switching the object on is enough to make the state and the
    // parameters readable.
    EXPECT_TRUE(a.isInitialized());
    EXPECT_EQ(state(a), keep ? "Other" : "Idle");
    EXPECT_EQ(a.getBool("Attack"), keep);
    // The enter callback comes with the next advance, so a frame is needed before counting.
    // Starting over enters Idle a second time; the kept animator goes from Other to Attack by its
    // pending trigger and does not.
    frames(1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "enter:Idle"), keep ? 1 : 2);
    engine.destroy(*model);
  }
}

TEST_F(AnimatorTest, BonesArePosedFromTheirBindPoseAndCrossFaded) {
  auto raise = parseAnimationClip(R"({"name": "raise", "length": 1, "loop": true,
      "poses": [{"t": 0, "rot": {"Arm": [-90, 0, 0]}, "pos": {"Arm": [0, 1, 0]}}]})");
  engine.resources().add<AnimationClip>("raise", raise);
  Animator& a = animated(R"({"name": "c", "parameters": [{"name": "up", "type": "trigger"}],
    "states": [{"name": "Rest", "clip": "hold"}, {"name": "Up", "clip": "raise"}],
    "transitions": [{"from": "Rest", "to": "Up", "conditions": ["up"], "duration": 0.2},
                    {"from": "Up", "to": "Rest", "conditions": ["up"]}]})");
  const Quat bind = Quat::euler(0, 0, 30);
  arm->transform().localRotation = bind;
  arm->transform().localPosition = {1, 0, 0};
  a.rebind();  // the bind pose is the one set just now
  frames(1);
  // The clip's zero rotation is relative to the bind pose, so the arm keeps its 30 degrees instead
  // of turning to identity.
  EXPECT_EQ(arm->transform().localRotation, bind);

  // Angle between two rotations in degrees. A quaternion and its negative are the same rotation,
  // hence the absolute value, and the cap at 1 keeps rounding from pushing acos out of its range.
  auto angleTo = [](Quat a, Quat b) {
    float d = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2 * std::acos(std::min(1.0f, d)) * 57.2958f;
  };
  // The order matters: the clip's rotation is applied within the frame of the bind rotation, not
  // in front of it.
  const Quat raised = bind * Quat::euler(-90, 0, 0);
  a.setTrigger("up");
  frames(6);  // halfway through the 0.2 s cross-fade
  float fromBind = angleTo(arm->transform().localRotation, bind);
  // The two poses lie 90 degrees apart, so halfway is about 45. The wide bounds leave the shape of
  // the fade open and rule out just a missing or a finished one.
  EXPECT_GT(fromBind, 20.0f);
  EXPECT_LT(fromBind, 70.0f);
  frames(20);
  EXPECT_LT(angleTo(arm->transform().localRotation, raised), 0.2f);
  EXPECT_NEAR(arm->transform().localPosition.y, 1.0f, 1e-5f);
  EXPECT_NEAR(arm->transform().localPosition.x, 1.0f, 1e-5f) << "positions are offsets from the bind position";

  a.setTrigger("up");  // back to a clip that holds the bind rotation, without a fade
  frames(1);
  EXPECT_LT(angleTo(arm->transform().localRotation, bind), 0.2f);
  EXPECT_NEAR(arm->transform().localPosition.y, 0.0f, 1e-5f) << "channels a clip leaves out return to the bind pose";
}

TEST_F(AnimatorTest, BoneDestroyedWhilePlayingIsLetGoAndANewOneFound) {
  Animator& a = animated(R"({"name": "c", "states": [{"name": "S", "clip": "swing", "loop": true}]})");
  frames(5);
  engine.destroy(*arm);
  frames(3);  // the bone is freed at the end of the first of these frames
  // Same name and same parent, and no rebind() call: the animator has to find the new bone by
  // itself.
  GameObject& again = engine.createObject("Arm", &model->transform());
  frames(10);
  // By now 18 frames, 0.3 s, have been played, which is 0.6 of the swing, so a posed arm is
  // clearly turned.
  EXPECT_NE(again.transform().localRotation, Quat::identity()) << "the new bone is posed";
  EXPECT_EQ(state(a), "S");
}

TEST_F(AnimatorTest, SystemAdvancesEnabledAnimatorsInGameOrRealTime) {
  Animator& a = animated(R"({"name": "c", "states": [{"name": "S", "clip": "hold"}]})");
  // Kept because the next call of animated() points model at the second object.
  GameObject* first = model;
  Animator& b = animated(R"({"name": "c", "states": [{"name": "S", "clip": "hold"}]})");
  b.updateMode = AnimatorUpdateMode::UnscaledTime;
  AnimationSystem& system = AnimationSystem::of(engine);
  EXPECT_EQ(&system, &AnimationSystem::of(engine));
  EXPECT_EQ(system.animatorCount(), 2u);

  engine.time().setTimeScale(0.5);
  // One second of frames at half speed: the first animator follows game time and reaches 0.5, the
  // second ignores the scale and reaches 1.0.
  frames(60);
  EXPECT_NEAR(a.currentState().normalizedTime, 0.5f, 1e-3f);
  EXPECT_NEAR(b.currentState().normalizedTime, 1.0f, 1e-3f);

  // Disabling takes the animator out of the system at once. Since keepStateOnDisable was not set,
  // its state is gone too.
  a.setEnabled(false);
  EXPECT_EQ(system.animatorCount(), 1u);
  EXPECT_FALSE(a.isInitialized());
  frames(30);
  a.setEnabled(true);
  EXPECT_EQ(a.currentState().normalizedTime, 0.0f) << "re-enabled, it started over";

  a.speed = 2;
  engine.time().setTimeScale(1);
  // 0.5 s at speed 2 over a 1 s clip gives 1.0, counted from the restart above.
  frames(30);
  EXPECT_NEAR(a.currentState().normalizedTime, 1.0f, 1e-3f);
  engine.destroy(*first);
  frames(1);
  EXPECT_EQ(system.animatorCount(), 1u);
}

TEST_F(AnimatorTest, ClearingTheEnginesResourcesLeavesAnimatorsRunning) {
  Animator& a = animated(R"({"name": "c", "states": [{"name": "S", "clip": "hold"}]})");
  // Keeps a share of the controller, as the second animator is given it after the resources have
  // been cleared.
  auto controller = a.controller();
  frames(6);
  engine.resources().clear();  // the system's entry goes; the animators keep their share
  frames(6);
  EXPECT_NEAR(a.currentState().normalizedTime, 0.2f, 1e-4f);

  GameObject& later = engine.createObject("later");
  auto& b = later.addComponent<Animator>();
  b.setController(controller);
  frames(6);
  // 18 frames make 0.3. If the new system also advanced the old animator, it would have moved
  // twice in the last six frames and stand at 0.4.
  EXPECT_NEAR(a.currentState().normalizedTime, 0.3f, 1e-4f);
  EXPECT_NEAR(b.currentState().normalizedTime, 0.1f, 1e-4f) << "a new system serves the new animator";

  // With every animator gone the systems have left the frame: nothing dangles when they go.
  engine.destroy(*model);
  engine.destroy(later);
  frames(1);
  engine.resources().clear();
  frames(2);
}

TEST_F(AnimatorTest, ChannelsInterpolateByTheirMode) {
  // Step and Line have modes of their own, while Ease is not listed and takes the clip's smooth
  // default.
  auto clip = parseAnimationClip(R"({"name": "k", "length": 1, "interpolation": "smooth",
      "boneInterpolation": {"Step": "step", "Line": "linear"},
      "poses": [{"t": 0, "pos": {"Step": [0, 0, 0], "Line": [0, 0, 0], "Ease": [0, 0, 0]}},
                {"t": 0.5, "pos": {"Step": [1, 0, 0], "Line": [1, 0, 0], "Ease": [1, 0, 0]}}]})");
  ASSERT_TRUE(clip);
  struct Case {
    const char* bone;
    float t;
    bool loop;
    float x;
  } cases[] = {
      {"Step", 0.125f, false, 0.0f},    {"Line", 0.125f, false, 0.25f},  {"Ease", 0.125f, false, 0.15625f},
      {"Line", 0.75f, false, 1.0f},     // past the last key: held
      {"Line", 0.75f, true, 0.5f},      // looping: back towards the first key at t = 1
      {"Line", 1.0f, true, 0.0f},
  };
  for (const auto& c : cases) {
    Vec3 v;
    ASSERT_TRUE(samplePosition(*clip->track(c.bone), c.t, c.loop, v));
    EXPECT_NEAR(v.x, c.x, 1e-5f) << c.bone << " at " << c.t << (c.loop ? " looping" : "");
  }
  Quat q;
  // The result tells whether the track has keys of that kind, so a channel without keys can be
  // told apart from one that holds a zero value.
  EXPECT_FALSE(sampleRotation(*clip->track("Line"), 0.5f, false, q)) << "no rotation keys";
}

TEST_F(AnimatorTest, FaultyDataIsRefusedWithALineNamingTheFault) {
  // A faulty text and a piece of the message it must cause. Matching a piece ties the test to the
  // reason given, so a text refused for some other fault does not pass.
  struct Case {
    const char* json;
    const char* fault;
  } controllers[] = {
      {"{", "not JSON"},
      {R"({"name": "c"})", "missing \"states\""},
      {R"({"name": "c", "states": [{"name": "A"}, {"name": "A"}]})", "declared twice"},
      {R"({"name": "c", "states": [{"name": "Any"}]})", "any-state"},
      {R"({"name": "c", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
       "no state \"B\""},
      {R"({"name": "c", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": ["x"]}]})",
       "no parameter \"x\""},
      {R"({"name": "c", "parameters": [{"name": "on", "type": "bool"}], "states": [{"name": "A"}],
          "transitions": [{"from": "A", "to": "A", "conditions": ["on > 1"]}]})", "does not fit"},
      {R"({"name": "c", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
       "needs conditions or an exit time"},
      {R"({"name": "c", "parameters": [{"name": "p", "type": "colour"}], "states": [{"name": "A"}]})",
       "unknown parameter type"},
  };
  for (const auto& c : controllers) {
    LogCapture logs;
    // The last argument is the source name. It must appear in the error, or the faulty data could
    // not be found from the log.
    EXPECT_EQ(parseAnimatorController(c.json, clipsIn(engine.resources()), "test.controller"), nullptr) << c.json;
    EXPECT_TRUE(logs.hasContaining(LogLevel::Error, c.fault)) << c.json;
    EXPECT_TRUE(logs.hasContaining(LogLevel::Error, "test.controller")) << c.json;
  }
  Case clips[] = {
      {R"({"name": "k"})", "missing \"length\""},
      {R"({"name": "k", "length": 0})", "above 0"},
      {R"({"name": "k", "length": 1, "poses": [{"t": 1.5, "rot": {"A": [0, 0, 0]}}]})", "0..1"},
      {R"({"name": "k", "length": 1, "poses": [{"t": 0, "rot": {"A": [0, 0]}}]})", "[x, y, z]"},
      {R"({"name": "k", "length": 1, "events": [{"t": 0, "function": "F", "text": "a", "number": 1}]})", "not both"},
      {R"({"name": "k", "length": 1, "interpolation": "cubic"})", "unknown interpolation"},
  };
  for (const auto& c : clips) {
    LogCapture logs;
    EXPECT_EQ(parseAnimationClip(c.json, "test.clip"), nullptr) << c.json;
    EXPECT_TRUE(logs.hasContaining(LogLevel::Error, c.fault)) << c.json;
  }

  // A missing clip is a warning: the state stays, empty, one second long.
  LogCapture logs;
  auto c = parseAnimatorController(R"({"name": "c", "states": [{"name": "A", "clip": "nowhere"}]})",
                                   clipsIn(engine.resources()));
  ASSERT_TRUE(c);
  EXPECT_TRUE(logs.hasContaining(LogLevel::Warning, "no clip \"nowhere\""));
  EXPECT_EQ(c->states[0].clip, nullptr);
  EXPECT_EQ(c->states[0].length(), 1.0f);
}

TEST_F(AnimatorTest, StatesAreKnownByStableHashesAndFullPaths) {
  // Fixed values catch a change of the hash itself, which the comparisons below cannot, as both of
  // their sides would change together. Both numbers exceed the largest int, so the casts turn them
  // negative.
  EXPECT_EQ(animatorHash(""), static_cast<int>(2166136261u));
  EXPECT_EQ(animatorHash("a"), static_cast<int>(0xe40c292cu));
  Animator& a = animated(kAttackController);
  StateInfo s = a.currentState();
  EXPECT_EQ(s.fullPathHash, animatorHash("Base Layer.Idle"));
  EXPECT_EQ(s.shortNameHash, animatorHash("Idle"));
  EXPECT_TRUE(s.isName("Idle"));
  EXPECT_TRUE(s.isName("Base Layer.Idle"));
  EXPECT_FALSE(s.isName("Base Layer.Attack"));
  // A name matches as the short name or as the whole path with its layer; the mere end of a path
  // is not enough.
  EXPECT_FALSE(s.isName("Layer.Idle"));
}

TEST_F(AnimatorTest, AnimatorWithoutControllerIsHarmless) {
  auto& o = engine.createObject("empty");
  auto& a = o.addComponent<Animator>();
  LogCapture logs;
  a.setTrigger("Idle");
  a.play("Show");
  frames(2);
  EXPECT_FALSE(a.hasController());
  EXPECT_FALSE(a.isInitialized());
  EXPECT_EQ(a.currentState().name, "");
  // One line each for the trigger and for play(); the two frames without a controller add none.
  EXPECT_EQ(logs.count(LogLevel::Warning), 2u);
  EXPECT_FALSE(a.setController("NoSuchController"));
}

}  // namespace
}  // namespace qv::test
