// Objects kept through scene loads (dontDestroyOnLoad).
#include <gmock/gmock.h>

#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

TEST_F(EngineTest, AKeptObjectLivesThroughSceneLoadsWithItsChildrenUntilShutdown) {
  engine.registerScene("A", [](Engine& e) { e.createObject("SceneObject"); });
  GameObject& kept = engine.createObject("Kept");
  GameObject& child = engine.createObject("Child", &kept.transform());
  kept.addComponent<HookRecorder>(log, "kept");
  child.addComponent<HookRecorder>(log, "child");
  engine.dontDestroyOnLoad(kept);
  GameObject& plain = engine.createObject("Plain");
  // Handles rather than the references, because a scene load frees objects and a handle can still
  // be asked whether its object lives.
  Handle<GameObject> plainHandle(plain), keptHandle(kept), childHandle(child);
  frames(1);

  engine.loadScene("A");
  frames(1);
  // A second load shows that being kept is not used up by the first.
  engine.loadScene("A");
  frames(1);
  EXPECT_FALSE(plainHandle);
  ASSERT_TRUE(keptHandle);
  ASSERT_TRUE(childHandle);
  EXPECT_NE(engine.find("SceneObject"), nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "kept:start"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "kept:onDestroy"), 0);
  // Three frames have run, two of them with a scene load, and the kept object is updated
  // throughout. A single start shows that it was carried over, not made again.
  EXPECT_GE(std::count(log.begin(), log.end(), "kept:update"), 3);

  engine.shutdown();
  EXPECT_EQ(std::count(log.begin(), log.end(), "kept:onDestroy"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "child:onDestroy"), 1);
}

TEST_F(EngineTest, OnlyARootObjectCanBeKept) {
  engine.registerScene("A", [](Engine&) {});
  GameObject& parent = engine.createObject("Parent");
  GameObject& child = engine.createObject("Child", &parent.transform());
  Handle<GameObject> childHandle(child);
  LogCapture capture;
  // The call is refused with an error and changes nothing: the child still belongs to an ordinary
  // parent and goes with it at the next load.
  engine.dontDestroyOnLoad(child);
  EXPECT_TRUE(capture.has(LogLevel::Error, "dontDestroyOnLoad: Child is not a root object"));
  engine.loadScene("A");
  frames(1);
  EXPECT_FALSE(childHandle);
}

}  // namespace
}  // namespace qv::test
