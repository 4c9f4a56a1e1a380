#include <gmock/gmock.h>

#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class Caller : public Component {
 public:
  std::vector<std::string> calls;
  Caller() {
    bindMethod("Ready", [this] { calls.push_back("Ready:" + std::to_string(engine().time().frameCount())); });
    bindMethod("Death", [this] { calls.push_back("Death"); });
    bindMethod("Hit", [this](const Arg& a) { calls.push_back("Hit:" + std::to_string(std::any_cast<int>(a))); });
  }
};

TEST_F(EngineTest, HookOrderWithinFrames) {
  auto& o = engine.createObject("unit");
  o.addComponent<HookRecorder>(log, "a");
  EXPECT_THAT(log, ElementsAre("a:awake", "a:onEnable"));
  log.clear();
  // 1/60 s frames: the first physics step falls in frame 2 (0.033 s > 0.02 s).
  frames(2);
  EXPECT_THAT(log, ElementsAre("a:start", "a:update", "a:lateUpdate", "a:fixedUpdate", "a:update", "a:lateUpdate"));
}

TEST_F(EngineTest, BuildBatchWakesAfterFieldsAreSet) {
  struct Configured : Component {
    int speed = 0;
    int seenInAwake = -1;
    void awake() override { seenInAwake = speed; }
  };
  Configured* c = nullptr;
  engine.build([&] {
    auto& o = engine.createObject("x");
    c = &o.addComponent<Configured>();
    c->speed = 7;
  });
  EXPECT_EQ(c->seenInAwake, 7);
}

TEST_F(EngineTest, StartRunsOnceBeforeFirstFrameEvenAcrossDisable) {
  auto& o = engine.createObject("unit");
  auto& r = o.addComponent<HookRecorder>(log, "a");
  frames(1);
  r.setEnabled(false);
  frames(1);
  r.setEnabled(true);
  frames(1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "a:start"), 1);
  EXPECT_EQ(r.updates, 2);
}

TEST_F(EngineTest, InactiveObjectWakesOnFirstActivation) {
  auto& parent = engine.createObject("parent");
  parent.setActive(false);
  auto& child = engine.createObject("child", &parent.transform());
  child.addComponent<HookRecorder>(log, "c");
  frames(1);
  EXPECT_TRUE(log.empty());
  parent.setActive(true);
  frames(1);
  EXPECT_THAT(log, ElementsAre("c:awake", "c:onEnable", "c:start", "c:fixedUpdate", "c:update", "c:lateUpdate"));
}

TEST_F(EngineTest, TimeScaleZeroFreezesPhysicsDelayedCallsAndGameWaitsButNotRealWaits) {
  auto& o = engine.createObject("u");
  auto& rec = o.addComponent<HookRecorder>(log, "r");
  auto& caller = o.addComponent<Caller>();
  bool gameWaitDone = false, realWaitDone = false;
  caller.startRoutine([](bool& done) -> Routine {
    co_await waitSeconds(0.5);
    done = true;
  }(gameWaitDone));
  caller.startRoutine([](bool& done) -> Routine {
    co_await waitRealSeconds(0.5);
    done = true;
  }(realWaitDone));
  caller.invoke("Ready", 0.5);
  engine.time().setTimeScale(0);
  frames(120);
  EXPECT_EQ(rec.fixedUpdates, 0);
  EXPECT_TRUE(caller.calls.empty());
  EXPECT_FALSE(gameWaitDone);
  EXPECT_TRUE(realWaitDone);
  EXPECT_EQ(rec.updates, 120);  // frames go on
  engine.time().setTimeScale(1);
  frames(31);
  EXPECT_TRUE(gameWaitDone);
  EXPECT_EQ(caller.calls.size(), 1u);
}

TEST_F(EngineTest, SlowMotionStretchesDelayedCallTenfold) {
  auto& caller = engine.createObject("u").addComponent<Caller>();
  engine.time().setTimeScale(0.1);
  caller.invoke("Ready", 1.2);
  int frame = 0;
  while (caller.calls.empty() && frame < 2000) {
    engine.tick();
    ++frame;
  }
  // 1.2 s of game time at 0.1 is 12 s of real time: 720 frames of 1/60 s.
  EXPECT_NEAR(engine.time().unscaledTime(), 12.0, 1.0 / 60 + 1e-6);
  EXPECT_NEAR(engine.time().time(), 1.2, 0.01);
}

TEST_F(EngineTest, NegativeTimeScaleIsRefused) {
  LogCapture logs;
  engine.time().setTimeScale(-1);
  EXPECT_EQ(engine.time().timeScale(), 1.0);
  EXPECT_EQ(logs.count(LogLevel::Error), 1u);
}

TEST_F(EngineTest, CancellingOneComponentsDelayedCallsLeavesOthersAlone) {
  auto& o = engine.createObject("u");
  auto& a = o.addComponent<Caller>();
  auto& b = o.addComponent<Caller>();
  a.invoke("Ready", 0.1);
  a.invoke("Death", 0.1);
  b.invoke("Ready", 0.1);
  EXPECT_TRUE(a.isInvoking("Ready"));
  a.cancelInvoke();
  EXPECT_FALSE(a.isInvoking());
  frames(10);
  EXPECT_TRUE(a.calls.empty());
  EXPECT_EQ(b.calls.size(), 1u);
}

TEST_F(EngineTest, CancelByNameKeepsTheOtherNames) {
  auto& a = engine.createObject("u").addComponent<Caller>();
  a.invoke("Ready", 0.05);
  a.invoke("Death", 0.05);
  a.cancelInvoke("Ready");
  frames(10);
  EXPECT_THAT(a.calls, ElementsAre("Death"));
}

TEST_F(EngineTest, DelayedCallsRunInDueOrderAndNeverInTheFrameTheyWereMade) {
  auto& a = engine.createObject("u").addComponent<Caller>();
  a.invoke("Death", 0.05);
  a.invoke("Ready", 0);
  frames(1);
  EXPECT_THAT(a.calls, ElementsAre("Ready:1"));
  frames(5);
  EXPECT_THAT(a.calls, ElementsAre("Ready:1", "Death"));
}

TEST_F(EngineTest, RepeatingDelayedCall) {
  auto& a = engine.createObject("u").addComponent<Caller>();
  a.invokeRepeating("Death", 0.1, 0.1);
  frames(60);  // 1 s
  EXPECT_EQ(a.calls.size(), 10u);
}

TEST_F(EngineTest, UnknownDelayedCallLogsAnError) {
  LogCapture logs;
  auto& a = engine.createObject("unit").addComponent<Caller>();
  a.invoke("Nope", 0.1);
  EXPECT_TRUE(logs.hasContaining(LogLevel::Error, "Nope"));
  EXPECT_EQ(engine.pendingDelayedCalls(), 0u);
}

TEST_F(EngineTest, MessageReachesEveryComponentOfTheObjectAndNoneOfAnother) {
  auto& o = engine.createObject("u");
  auto& a = o.addComponent<Caller>();
  auto& b = o.addComponent<Caller>();
  o.addComponent<HookRecorder>(log, "no receiver");
  auto& other = engine.createObject("v").addComponent<Caller>();
  o.sendMessage("Hit", 5);
  o.sendMessage("Nobody");  // no receiver required
  EXPECT_THAT(a.calls, ElementsAre("Hit:5"));
  EXPECT_THAT(b.calls, ElementsAre("Hit:5"));
  EXPECT_TRUE(other.calls.empty());
}

TEST_F(EngineTest, ReloadedSceneHasFreshObjectsAndOldOnesGotDisableThenDestroy) {
  int builds = 0;
  engine.registerScene("Game", [&](Engine& e) {
    ++builds;
    e.createObject("unit").addComponent<HookRecorder>(log, "s" + std::to_string(builds));
  });
  std::vector<std::string> loaded;
  engine.sceneLoaded.add([&](const std::string& n) { loaded.push_back(n); });
  engine.loadScene("Game");
  frames(1);
  GameObject* first = engine.find("unit");
  ASSERT_NE(first, nullptr);
  std::uint64_t firstId = first->id();
  log.clear();
  engine.loadScene("Game");
  EXPECT_EQ(engine.find("unit")->id(), firstId);  // the load waits for the end of the frame
  frames(1);
  EXPECT_THAT(log, ElementsAre("s1:fixedUpdate", "s1:update", "s1:lateUpdate", "s1:onDisable", "s1:onDestroy", "s2:awake",
                               "s2:onEnable"));
  ASSERT_NE(engine.find("unit"), nullptr);
  EXPECT_NE(engine.find("unit")->id(), firstId);
  EXPECT_EQ(engine.objectCount(), 1u);
  EXPECT_THAT(loaded, ElementsAre("Game", "Game"));
  log.clear();
  frames(1);
  EXPECT_THAT(log, ElementsAre("s2:start", "s2:fixedUpdate", "s2:update", "s2:lateUpdate"));
}

TEST_F(EngineTest, UnknownSceneIsAnErrorAndNothingChanges) {
  LogCapture logs;
  engine.loadScene("Nowhere");
  frames(1);
  EXPECT_EQ(engine.activeScene(), "");
  EXPECT_TRUE(logs.hasContaining(LogLevel::Error, "Nowhere"));
}

TEST_F(EngineTest, DestroyWaitsForTheEndOfTheFrameAndTakesTheChildren) {
  auto& parent = engine.createObject("p");
  parent.addComponent<HookRecorder>(log, "p");
  auto& child = engine.createObject("c", &parent.transform());
  child.addComponent<HookRecorder>(log, "c");
  frames(1);
  log.clear();
  engine.destroy(parent);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(engine.find("c"), nullptr);  // already invisible to lookups
  frames(1);
  EXPECT_THAT(log, ElementsAre("p:onDisable", "c:onDisable", "p:onDestroy", "c:onDestroy"));
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(EngineTest, TimedDestroy) {
  auto& o = engine.createObject("spark");
  engine.destroy(o, 0.5);
  frames(29);
  EXPECT_EQ(engine.objectCount(), 1u);
  frames(2);
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(EngineTest, TemplatesMakeFreshTreesAndMissingOnesAreNone) {
  engine.registerTemplate("Fighter", [](Engine& e) -> GameObject& {
    auto& root = e.createObject("Fighter");
    e.createObject("Hips", &root.transform());
    return root;
  });
  GameObject* a = engine.instantiate("Fighter", Vec3{1, 0, 0}, Quat{});
  GameObject* b = engine.instantiate("Fighter");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_NE(a->transform().find("Hips"), b->transform().find("Hips"));
  EXPECT_EQ(a->transform().position(), (Vec3{1, 0, 0}));
  LogCapture logs;
  EXPECT_EQ(engine.instantiate("Nobody"), nullptr);
  EXPECT_EQ(logs.count(LogLevel::Warning), 1u);
}

TEST_F(EngineTest, ResourcesByNameAndType) {
  engine.resources().add("GameSettings", std::make_shared<double>(1.0));
  EXPECT_NE(engine.resources().find<double>("GameSettings"), nullptr);
  EXPECT_EQ(engine.resources().find<int>("GameSettings"), nullptr);
  EXPECT_EQ(engine.resources().find<double>("Missing"), nullptr);
}

TEST_F(EngineTest, LookupsByTagTypeNameAndHierarchy) {
  auto& p = engine.createObject("Player");
  p.setTag("Player");
  auto& hand = engine.createObject("Hand", &p.transform());
  auto& caller = hand.addComponent<Caller>();
  EXPECT_EQ(engine.findWithTag("Player"), &p);
  EXPECT_EQ(engine.findObjectOfType<Caller>(), &caller);
  EXPECT_EQ(p.getComponentInChildren<Caller>(), &caller);
  EXPECT_EQ(hand.getComponentInParent<Caller>(), &caller);
  EXPECT_EQ(p.getComponent<Caller>(), nullptr);
  hand.setActive(false);
  EXPECT_EQ(p.getComponentInChildren<Caller>(), nullptr);
  EXPECT_EQ(p.getComponentInChildren<Caller>(true), &caller);
}

TEST(Layers, NamesAndMasks) {
  EXPECT_EQ(Layers::nameToLayer("Enemy"), Layers::Enemy);
  EXPECT_EQ(Layers::nameToLayer("Nope"), -1);
  EXPECT_EQ(Layers::mask({"Enemy", "DestroyableObject", "Nope"}),
            Layers::bit(Layers::Enemy) | Layers::bit(Layers::DestroyableObject));
  EXPECT_EQ(Layers::layerToName(Layers::Environment), "Environment");
}

TEST(TransformMath, WorldAndLocalRoundTrip) {
  Engine engine;
  auto& p = engine.createObject("p");
  p.transform().localPosition = {1, 2, 3};
  p.transform().localRotation = Quat::axisAngle(Vec3::up(), 90);
  auto& c = engine.createObject("c", &p.transform());
  c.transform().localPosition = {0, 0, 1};
  Vec3 w = c.transform().position();
  EXPECT_NEAR(w.x, 2, 1e-5);
  EXPECT_NEAR(w.y, 2, 1e-5);
  EXPECT_NEAR(w.z, 3, 1e-5);
  c.transform().setPosition({5, 5, 5});
  Vec3 back = c.transform().position();
  EXPECT_NEAR(back.x, 5, 1e-5);
  EXPECT_NEAR(back.z, 5, 1e-5);
  c.transform().setParent(nullptr);
  EXPECT_NEAR(c.transform().localPosition.x, 5, 1e-5);
}

TEST_F(EngineTest, HookExceptionIsLoggedAndTheFrameGoesOn) {
  struct Thrower : Component {
    void update() override { throw std::runtime_error("boom"); }
  };
  LogCapture logs;
  engine.createObject("bad").addComponent<Thrower>();
  auto& good = engine.createObject("good").addComponent<HookRecorder>(log, "g");
  frames(2);
  EXPECT_EQ(good.updates, 2);
  EXPECT_TRUE(logs.hasContaining(LogLevel::Error, "boom"));
}

TEST_F(EngineTest, ApplicationPauseReachesComponents) {
  struct Pausable : Component {
    std::vector<bool> seen;
    void onApplicationPause(bool p) override { seen.push_back(p); }
  };
  auto& p = engine.createObject("x").addComponent<Pausable>();
  engine.setApplicationPaused(true);
  engine.setApplicationPaused(true);
  engine.setApplicationPaused(false);
  EXPECT_THAT(p.seen, ElementsAre(true, false));
}

TEST_F(EngineTest, DispatcherQueueRunsAtTheStartOfTheFrame) {
  auto& rec = engine.createObject("x").addComponent<HookRecorder>(log, "r");
  (void)rec;
  engine.dispatcher().post([&] { log.push_back("posted"); });
  frames(1);
  EXPECT_THAT(log, ElementsAreArray({"r:awake", "r:onEnable", "posted", "r:start", "r:update", "r:lateUpdate"}));
}

}  // namespace
}  // namespace qv::test
