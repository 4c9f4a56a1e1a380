/*
 * Drives coroutines through the engine frame by frame and checks where a wait resumes, what ends a
 * routine and what gets logged. The tests put a component on an object, start a coroutine on it
 * and call frames(n) to move time on. The coroutines leave traces in counters or in the fixture's
 * log, which are compared between frames. On an active object the start itself runs the body up to
 * its first wait, so the expected counts include one pass before any frame.
 */
#include <gmock/gmock.h>

#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;

struct Host : Component {};

Routine steps(std::vector<std::string>& log, Engine& e) {
  log.push_back("begin:" + std::to_string(e.time().frameCount()));
  co_await nextFrame();
  log.push_back("frame:" + std::to_string(e.time().frameCount()));
  // Frame 2 has no physics step left once this point is reached, so the routine rests here until
  // frame 3. The end-of-frame wait after it then finishes within that same frame.
  co_await nextPhysicsStep();
  log.push_back("physics:" + std::to_string(e.time().physicsStepCount()));
  co_await endOfFrame();
  log.push_back("endOfFrame");
  co_await waitSeconds(0.1);
  log.push_back("seconds");
}

TEST_F(EngineTest, RoutineRunsAtOnceUpToItsFirstWaitThenAtEachStep) {
  auto& host = engine.createObject("h").addComponent<Host>();
  frames(1);
  host.startRoutine(steps(log, engine), "steps");
  EXPECT_THAT(log, ElementsAre("begin:1"));
  frames(1);
  EXPECT_THAT(log, ElementsAre("begin:1", "frame:2"));
  frames(1);  // frame 3 has the second physics step
  EXPECT_THAT(log, ElementsAre("begin:1", "frame:2", "physics:2", "endOfFrame"));
  frames(7);
  EXPECT_EQ(log.back(), "seconds");
  EXPECT_EQ(engine.runningRoutines(), 0u);
}

Routine child(std::vector<std::string>& log) {
  log.push_back("child-start");
  co_await nextFrame();
  log.push_back("child-end");
}

Routine parent(std::vector<std::string>& log) {
  log.push_back("parent-start");
  // Awaiting a routine runs the child at once up to its own first wait. The parent resumes in the
  // same frame in which the child ends.
  co_await child(log);
  log.push_back("parent-end");
}

TEST_F(EngineTest, RoutineWaitsForAnotherRoutine) {
  auto& host = engine.createObject("h").addComponent<Host>();
  host.startRoutine(parent(log));
  EXPECT_THAT(log, ElementsAre("parent-start", "child-start"));
  frames(1);
  EXPECT_THAT(log, ElementsAre("parent-start", "child-start", "child-end", "parent-end"));
}

Routine forever(int& ticks) {
  for (;;) {
    // Counting comes before the wait, so the start gives 1 and each frame adds 1: two frames later
    // the count is 3.
    ++ticks;
    co_await nextFrame();
  }
}

TEST_F(EngineTest, RoutineEndsSilentlyWhenItsObjectIsDeactivatedOrDestroyed) {
  LogCapture logs;
  int a = 0, b = 0;
  auto& oa = engine.createObject("a");
  auto& ob = engine.createObject("b");
  oa.addComponent<Host>().startRoutine(forever(a));
  ob.addComponent<Host>().startRoutine(forever(b));
  frames(2);
  oa.setActive(false);
  engine.destroy(ob);
  frames(3);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 3);  // a destroyed object's routines stop at once, not at the end of the frame
  EXPECT_EQ(engine.runningRoutines(), 0u);
  oa.setActive(true);
  frames(2);
  EXPECT_EQ(a, 3);  // not restarted
  EXPECT_EQ(logs.count(LogLevel::Error), 0u);
}

TEST_F(EngineTest, DisablingTheComponentDoesNotStopItsRoutines) {
  int n = 0;
  auto& host = engine.createObject("a").addComponent<Host>();
  host.startRoutine(forever(n));
  host.setEnabled(false);
  frames(2);
  EXPECT_EQ(n, 3);
}

TEST_F(EngineTest, StopRoutineByNameOrAll) {
  int a = 0, b = 0, c = 0;
  auto& host = engine.createObject("a").addComponent<Host>();
  host.startRoutine(forever(a), "KnockDownSequence");
  host.startRoutine(forever(b), "Other");
  EXPECT_TRUE(host.isRoutineRunning("KnockDownSequence"));
  host.stopRoutine("KnockDownSequence");
  EXPECT_FALSE(host.isRoutineRunning("KnockDownSequence"));
  frames(2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  auto& other = engine.createObject("o").addComponent<Host>();
  other.startRoutine(forever(c));
  // Reaches only the routines of this component: b stays at 3, while c on the other object goes
  // from 1 at its start to 2.
  host.stopAllRoutines();
  frames(1);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(c, 2);
}

Routine stopsItself(Host& host, int& after) {
  // The routine is itself executing here, so its coroutine state has to outlive this call.
  host.stopAllRoutines();
  ++after;  // runs on to its next wait, then ends
  co_await nextFrame();
  ++after;
}

TEST_F(EngineTest, RoutineThatStopsItselfEndsAtItsNextWait) {
  int after = 0;
  auto& host = engine.createObject("a").addComponent<Host>();
  host.startRoutine(stopsItself(host, after));
  frames(2);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(engine.runningRoutines(), 0u);
}

TEST_F(EngineTest, ConditionWaitAndRealTimeWait) {
  bool flag = false;
  int done = 0;
  auto& host = engine.createObject("a").addComponent<Host>();
  // The flag and counter are parameters, not captures: the closure is a temporary that dies after
  // this statement, while the references are kept in the coroutine's own state across its waits.
  host.startRoutine([](bool& f, int& d) -> Routine {
    co_await waitUntil([&f] { return f; });
    ++d;
    co_await waitRealSeconds(1.0);
    ++d;
  }(flag, done));
  frames(5);
  EXPECT_EQ(done, 0);
  flag = true;
  frames(1);
  EXPECT_EQ(done, 1);
  // With game time stopped, only a wait on real time can still finish: it is pending after 59 more
  // frames and over after 61.
  engine.time().setTimeScale(0.0);
  frames(59);
  EXPECT_EQ(done, 1);
  frames(2);
  EXPECT_EQ(done, 2);
}

TEST_F(EngineTest, RoutineOnInactiveObjectDoesNotStart) {
  LogCapture logs;
  int n = 0;
  auto& o = engine.createObject("sleeping");
  auto& host = o.addComponent<Host>();
  o.setActive(false);
  // Calling forever(n) only creates the coroutine. Its body has not run when the start is refused,
  // so n stays 0 and the returned id is 0.
  EXPECT_EQ(host.startRoutine(forever(n)), 0u);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(logs.hasContaining(LogLevel::Error, "sleeping"));
}

TEST_F(EngineTest, ThrowingRoutineIsLoggedAndEnds) {
  LogCapture logs;
  auto& host = engine.createObject("a").addComponent<Host>();
  host.startRoutine([]() -> Routine {
    co_await nextFrame();
    throw std::runtime_error("bad routine");
  }(), "Bad");
  frames(2);
  EXPECT_TRUE(logs.hasContaining(LogLevel::Error, "bad routine"));
  EXPECT_EQ(engine.runningRoutines(), 0u);
}

}  // namespace
}  // namespace qv::test
