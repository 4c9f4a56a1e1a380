// A headless engine with a fixed 1/60 s frame and fresh singletons for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"

namespace qv::test {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { resetAllSingletons(); }
  ~EngineTest() override { resetAllSingletons(); }

  /// Runs n frames.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.tick();
  }

  // Declared before the engine: its teardown runs the hooks that write here.
  std::vector<std::string> log;
  Engine engine;
};

/// Records the hooks it gets, prefixed with its label, into a shared list.
class HookRecorder : public Component {
 public:
  HookRecorder(std::vector<std::string>& log, std::string label) : log_(log), label_(std::move(label)) {}

  int updates = 0;
  int fixedUpdates = 0;

 protected:
  void awake() override { note("awake"); }
  void onEnable() override { note("onEnable"); }
  void start() override { note("start"); }
  void fixedUpdate() override {
    ++fixedUpdates;
    note("fixedUpdate");
  }
  void update() override {
    ++updates;
    note("update");
  }
  void lateUpdate() override { note("lateUpdate"); }
  void onDisable() override { note("onDisable"); }
  void onDestroy() override { note("onDestroy"); }

 private:
  void note(const char* hook) { log_.push_back(label_ + ":" + hook); }
  std::vector<std::string>& log_;
  std::string label_;
};

}  // namespace qv::test
