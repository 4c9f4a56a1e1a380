// Systems: priorities, and joining or leaving while they are walked.
#include <gmock/gmock.h>

#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;

struct Probe : EngineSystem {
  Probe(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
  void beginFrame(Engine& e) override {
    log.push_back(name);
    if (onBegin) onBegin(e);
  }
  std::vector<std::string>& log;
  std::string name;
  std::function<void(Engine&)> onBegin;
};

TEST_F(EngineTest, SystemsRunByPriorityWhateverOrderTheyJoined) {
  Probe late(log, "window"), early(log, "script"), middle(log, "ui"), sameAsMiddle(log, "ui2");
  engine.addSystem(late, SystemPriority::Window);
  engine.addSystem(middle, SystemPriority::UI);
  engine.addSystem(early, SystemPriority::Script);
  engine.addSystem(sameAsMiddle, SystemPriority::UI);
  frames(1);
  EXPECT_THAT(log, ElementsAre("script", "ui", "ui2", "window"));
}

TEST_F(EngineTest, SystemsMayLeaveAndJoinWhileTheyAreWalked) {
  Probe a(log, "a"), b(log, "b"), c(log, "c"), joiner(log, "joiner");
  engine.addSystem(a, 1);
  engine.addSystem(b, 2);
  engine.addSystem(c, 3);
  a.onBegin = [&](Engine& e) {
    e.removeSystem(a);  // leaving does not skip the next one
    e.addSystem(joiner, 0);
  };
  b.onBegin = [&](Engine& e) { e.removeSystem(c); };  // one that left later is not called
  frames(1);
  EXPECT_THAT(log, ElementsAre("a", "b"));
  log.clear();
  frames(1);
  EXPECT_THAT(log, ElementsAre("joiner", "b"));
  EXPECT_FALSE(engine.hasSystem(a));
}

TEST_F(EngineTest, AThrowingSystemIsLoggedAndTheOthersRun) {
  LogCapture logs;
  Probe bad(log, "bad"), good(log, "good");
  bad.onBegin = [](Engine&) { throw std::runtime_error("device lost"); };
  engine.addSystem(bad, 1);
  engine.addSystem(good, 2);
  EXPECT_NO_THROW(frames(1));
  EXPECT_THAT(log, ElementsAre("bad", "good"));
  EXPECT_TRUE(logs.hasContaining(LogLevel::Error, "device lost"));
}

}  // namespace
}  // namespace qv::test
