// Object lifetimes: destroys from hooks, timed destroys, re-parenting, handles, messages to
// inactive and destroyed objects, and builders that throw.
#include <gmock/gmock.h>

#include <stdexcept>

#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// Destroys a chosen component or object from one of its hooks.
struct Destroyer : Component {
  // Both start empty, which makes the hooks do nothing until a test sets them. That way the
  // component can be added before its targets exist.
  std::function<void()> onDestroyDo, onUpdateDo;
  void update() override {
    if (onUpdateDo) onUpdateDo();
  }
  void onDestroy() override {
    if (onDestroyDo) onDestroyDo();
  }
};

struct Counter : Component {
  int updates = 0, calls = 0;
  Counter() {
    // The name is how invoke, invokeRepeating and sendMessage reach the counter.
    bindMethod("Tick", [this] { ++calls; });
  }
  void update() override { ++updates; }
};

/// Counts into outside numbers, which outlive it.
struct OutsideCounter : Component {
  OutsideCounter(int& updates, int& calls) : updates(updates), calls(calls) {
    // `this->` is needed because the constructor parameter `calls` hides the member and is not
    // captured.
    bindMethod("Tick", [this] { ++this->calls; });
  }
  void update() override { ++updates; }
  int& updates;
  int& calls;
};

// Counts once before its first wait and once per resumption. It holds a reference to `n` for as
// long as it runs, so `n` has to outlive the routine.
Routine counting(int& n) {
  for (;;) {
    ++n;
    co_await nextFrame();
  }
}

TEST_F(EngineTest, OnDestroyThatDestroysASiblingTearsEachDownOnce) {
  auto& o = engine.createObject("unit");
  auto& first = o.addComponent<Destroyer>();
  auto& second = o.addComponent<HookRecorder>(log, "sibling");
  auto& other = engine.createObject("other");
  other.addComponent<HookRecorder>(log, "other");
  first.onDestroyDo = [&] {
    engine.destroy(second);
    engine.destroy(other);
  };
  frames(1);
  engine.destroy(first);
  frames(1);
  // Earlier frames have logged too, so just the last four entries are compared; this check keeps
  // log.end() - 4 inside the vector.
  ASSERT_GE(log.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(log.end() - 4, log.end()),
              ElementsAre("sibling:onDisable", "sibling:onDestroy", "other:onDisable", "other:onDestroy"));
  EXPECT_EQ(std::count(log.begin(), log.end(), "sibling:onDestroy"), 1);
  EXPECT_EQ(o.components().size(), 0u);
  // `other` is freed in the same frame although its destroy was asked for during a teardown.
  // `unit` stays, now without components.
  EXPECT_EQ(engine.objectCount(), 1u);
  frames(2);  // nothing freed is touched again (the sanitizer build checks)
}

TEST_F(EngineTest, TimedDestroyOfABareRootTakesItsChildren) {
  auto& root = engine.createObject("root");  // no components of its own
  engine.createObject("child", &root.transform()).addComponent<HookRecorder>(log, "child");
  engine.destroy(root, 0.1);
  // Five frames make 0.083 s, short of 0.1. The sixth would land on 0.1 itself, where rounding
  // could decide, so the test does not look there.
  frames(5);
  EXPECT_EQ(engine.objectCount(), 2u);
  frames(2);  // 0.117 s: due, torn down and freed in the same frame
  EXPECT_EQ(engine.objectCount(), 0u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "child:onDestroy"), 1);
}

TEST_F(EngineTest, ChildAttachedAfterADestroyGoesWithItsParent) {
  auto& root = engine.createObject("root");
  auto& child = engine.createObject("child", &root.transform());
  // The mark spreads down the tree at once, and whatever is attached below a marked object later
  // takes it on as well. Freeing waits for the frame, so the references stay usable until then.
  engine.destroy(root);
  EXPECT_TRUE(child.isDestroyed());
  auto& late = engine.createObject("late");
  late.addComponent<HookRecorder>(log, "late");
  late.transform().setParent(&child.transform());
  EXPECT_TRUE(late.isDestroyed());
  auto& born = engine.createObject("born", &child.transform());  // made under it
  born.addComponent<HookRecorder>(log, "born");
  EXPECT_TRUE(born.isDestroyed());
  frames(1);
  EXPECT_EQ(engine.objectCount(), 0u);
  // "late" woke before it was attached, so it gets its teardown; "born" never woke.
  EXPECT_THAT(log, ElementsAre("late:awake", "late:onEnable", "late:onDisable", "late:onDestroy"));
}

TEST_F(EngineTest, DestroyedIsGoneForGameplayAtOnce) {
  auto& o = engine.createObject("unit");
  // Added before the victim, so its update runs first and the victim's update in the same frame is
  // still to come.
  auto& killer = o.addComponent<Destroyer>();
  int updates = 0, calls = 0, ticks = 0;
  // The counts live outside the component because they are read after it has been freed.
  auto& victim = o.addComponent<OutsideCounter>(updates, calls);
  victim.startRoutine(counting(ticks));
  victim.invoke("Tick", 0);
  Handle<OutsideCounter> handle(victim);
  Handle<GameObject> objectHandle(o);
  frames(1);
  ASSERT_EQ(updates, 1);
  ASSERT_EQ(calls, 1);
  // Due at once, so without the destroy `calls` would rise in the next tick.
  victim.invokeRepeating("Tick", 0, 0.01);
  killer.onUpdateDo = [&] {
    engine.destroy(o);
    EXPECT_TRUE(victim.destroyed());
    EXPECT_FALSE(handle);
    EXPECT_FALSE(objectHandle);
  };
  engine.tick();  // destroyed in the first component's update: the later ones hear nothing more
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(calls, 1);
  // One count before the first wait and one from the first frame; the routine is not resumed after
  // the destroy.
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(objectHandle);
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(EngineTest, ComponentDestroyedMarksItAtOnceAndItsObjectLivesOn) {
  auto& o = engine.createObject("unit");
  auto& c = o.addComponent<Counter>();
  // No frame runs in this test, so `c` and `o` can still be read after their destroys.
  engine.destroy(c);
  EXPECT_TRUE(c.destroyed());
  EXPECT_FALSE(o.isDestroyed());
  EXPECT_EQ(o.getComponent<Counter>(), nullptr);
  EXPECT_EQ(engine.findObjectOfType<Counter>(), nullptr);
  engine.destroy(o);
  EXPECT_TRUE(o.getComponents<Counter>().empty());
}

TEST_F(EngineTest, ReparentingFollowsTheActivityOfTheNewParent) {
  auto& hidden = engine.createObject("hidden");
  hidden.setActive(false);
  auto& shown = engine.createObject("shown");
  auto& unit = engine.createObject("unit", &shown.transform());
  auto& rec = unit.addComponent<HookRecorder>(log, "u");
  int ticks = 0;
  rec.startRoutine(counting(ticks));
  frames(1);
  log.clear();
  // The hooks come from setParent itself, with no frame in between.
  unit.transform().setParent(&hidden.transform());
  EXPECT_THAT(log, ElementsAre("u:onDisable"));
  unit.transform().setParent(&shown.transform());
  EXPECT_THAT(log, ElementsAre("u:onDisable", "u:onEnable"));
  unit.transform().setParent(&hidden.transform());
  frames(2);
  EXPECT_EQ(rec.updates, 1);
  EXPECT_EQ(ticks, 2);  // its routines ended with the deactivation
  EXPECT_EQ(engine.runningRoutines(), 0u);
  unit.transform().setParent(&shown.transform());
  log.clear();
  // The component is updated again after its return under an active parent, but its routine ended
  // earlier and would have to be started anew.
  frames(1);
  EXPECT_EQ(rec.updates, 2);
  unit.transform().setParent(nullptr);  // still active: no hooks
  unit.transform().setParent(&hidden.transform(), false);
  // The three update hooks are from the single frame above, and onDisable is from the last move.
  // The log was cleared after the re-enabling, so no onEnable shows.
  EXPECT_THAT(log, ElementsAre("u:fixedUpdate", "u:update", "u:lateUpdate", "u:onDisable"));
}

TEST_F(EngineTest, HandlesTurnEmptyAndNeverReachTheNextTenantOfTheirEntry) {
  auto& first = engine.createObject("first");
  auto& counter = first.addComponent<Counter>();
  Handle<GameObject> h(first);
  Handle<Counter> hc(counter);
  // A handle to a component converts to one of its base type and turns empty together with it.
  Handle<Component> base = hc;
  Handle<Transform> bone(first.transform());
  EXPECT_EQ(h.get(), &first);
  EXPECT_EQ(bone.get(), &first.transform());
  EXPECT_EQ(hc->updates, 0);
  EXPECT_EQ(base.get(), &counter);
  EXPECT_EQ(Handle<GameObject>(), Handle<GameObject>(nullptr));
  engine.destroy(first);
  EXPECT_FALSE(h);
  EXPECT_FALSE(base);
  EXPECT_FALSE(bone);
  frames(1);
  // The freed entries are used again; the old handles stay empty.
  auto& second = engine.createObject("second");
  auto& newer = second.addComponent<Counter>();
  EXPECT_FALSE(h);
  EXPECT_FALSE(hc);
  EXPECT_EQ(Handle<Counter>(newer).get(), &newer);
  // Comparing handles has to tell apart two objects that used the same entry one after the other.
  EXPECT_NE(Handle<GameObject>(second), h);
}

TEST_F(EngineTest, MessagesReachLiveComponentsOfActiveObjectsEnabledOrNot) {
  auto& o = engine.createObject("unit");
  auto& c = o.addComponent<Counter>();
  c.setEnabled(false);
  o.sendMessage("Tick");
  EXPECT_EQ(c.calls, 1);
  // Being disabled does not stop messages, but an inactive object does. The count stays at 1 from
  // here, first for the inactive object and then for the destroyed one.
  o.setActive(false);
  o.sendMessage("Tick");
  EXPECT_EQ(c.calls, 1);
  o.setActive(true);
  engine.destroy(o);
  o.sendMessage("Tick");
  EXPECT_EQ(c.calls, 1);
}

TEST_F(EngineTest, LookupsSeeComponentsThatJoinAndLeave) {
  auto& o = engine.createObject("unit");
  EXPECT_EQ(o.getComponent<Counter>(), nullptr);
  // Asked before a Counter exists, so a remembered empty answer would show up as a failure once
  // one is added.
  EXPECT_EQ(engine.findObjectOfType<Counter>(), nullptr);
  auto& c = o.addComponent<Counter>();
  EXPECT_EQ(o.getComponent<Counter>(), &c);
  EXPECT_EQ(o.getComponent<Component>(), &c);
  EXPECT_EQ(engine.findObjectOfType<Counter>(), &c);
  auto& d = engine.createObject("two").addComponent<Counter>();
  EXPECT_THAT(engine.findObjectsOfType<Counter>(), ElementsAre(&c, &d));
  engine.destroy(c);
  EXPECT_EQ(o.getComponent<Counter>(), nullptr);
  frames(1);
  EXPECT_THAT(engine.findObjectsOfType<Counter>(), ElementsAre(&d));
  d.setEnabled(false);
  // The search over the engine skips disabled components, so it finds nothing although `d` is
  // alive.
  EXPECT_EQ(engine.findObjectOfType<Counter>(), nullptr);
}

TEST_F(EngineTest, ThrowingBuildersLeaveNoHalfBuiltTree) {
  LogCapture logs;
  engine.registerTemplate("Broken", [this](Engine& e) -> GameObject& {
    // Root and child are already in the engine when the builder throws, so instantiate has to take
    // them out itself before it returns null.
    auto& root = e.createObject("BrokenRoot");
    e.createObject("BrokenChild", &root.transform()).addComponent<HookRecorder>(log, "half");
    throw std::runtime_error("no rig");
  });
  EXPECT_EQ(engine.instantiate("Broken"), nullptr);
  EXPECT_EQ(engine.find("BrokenRoot"), nullptr);
  EXPECT_THAT(engine.objects(), IsEmpty());
  frames(1);
  EXPECT_THAT(log, IsEmpty());  // never woken, so no hooks at all
  EXPECT_EQ(engine.objectCount(), 0u);
  EXPECT_TRUE(logs.hasContaining(LogLevel::Error, "Template Broken failed to build: no rig"));

  engine.registerScene("Half", [this](Engine& e) {
    e.createObject("kept").addComponent<HookRecorder>(log, "scene");
    throw std::runtime_error("bad data");
  });
  engine.loadScene("Half");
  frames(2);
  EXPECT_THAT(log, IsEmpty());
  EXPECT_EQ(engine.objectCount(), 0u);
  EXPECT_TRUE(logs.hasContaining(LogLevel::Error, "Scene Half failed to build: bad data"));
}

Routine throwingChild(std::vector<std::string>& log) {
  log.push_back("child");
  co_await nextFrame();
  // Thrown after a resumption, so it surfaces inside the engine's frame and not in the code that
  // started the routine.
  throw std::runtime_error("child broke");
}

Routine awaitingParent(std::vector<std::string>& log) {
  // The child's exception comes out of this co_await, so the line after it never runs and the
  // chain ends as a whole.
  co_await throwingChild(log);
  log.push_back("parent resumed");
}

TEST_F(EngineTest, ExceptionsInRoutinesAndConditionsEndTheRoutineAndNameItsOwner) {
  LogCapture logs;
  auto& host = engine.createObject("host").addComponent<Counter>();
  host.startRoutine(awaitingParent(log), "Chain");
  WaitAwaiter badWait = waitUntil([]() -> bool { throw std::runtime_error("bad condition"); });
  // The awaiter and the log are parameters, not captures: a coroutine keeps its parameters in its
  // own frame, while captures would be gone with the temporary lambda at the end of this
  // statement.
  host.startRoutine([](WaitAwaiter w, std::vector<std::string>& out) -> Routine {
    co_await w;
    out.push_back("condition passed");
  }(std::move(badWait), log), "Waiting");
  EXPECT_NO_THROW(frames(3));
  EXPECT_THAT(log, ElementsAre("child"));
  EXPECT_EQ(engine.runningRoutines(), 0u);
  EXPECT_TRUE(logs.hasContaining(LogLevel::Error, "Routine Chain of"));
  EXPECT_TRUE(logs.hasContaining(LogLevel::Error, "on host ended by an exception: child broke"));
  EXPECT_TRUE(logs.hasContaining(LogLevel::Error, "bad condition"));
  EXPECT_EQ(host.updates, 3);  // the frame went on
}

}  // namespace
}  // namespace qv::test
