// How long the start took, as debug lines (the trace shows them): when the first frame of the
// first scene was on screen, counted from the start of the process, and when the sprites and
// sounds streamed in after it were all there, with the longest frame meanwhile.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/engine.h"

namespace qv {

class StartupReport : public EngineSystem {
 public:
  /// `pending` counts what is still streaming in; `summary` describes it once it is all there;
  /// `firstFrameShown` is called once, when the first frame of a scene is on screen.
  StartupReport(std::function<int()> pending, std::function<std::string()> summary,
                std::function<void()> firstFrameShown = {});

  /// Seconds since the process started (from the kernel's start time, to 10 ms).
  static double secondsSinceProcessStart();

  /// Joined after the window: at the frame's start the window has just shown the last one.
  void beginFrame(Engine& engine) override;
  void render(Engine& engine) override;

 private:
  using Clock = std::chrono::steady_clock;
  std::function<int()> pending_;
  std::function<std::string()> summary_;
  std::function<void()> firstFrameShown_;
  bool drewScene_ = false, firstShown_ = false, streamed_ = false;
  Clock::time_point lastFrame_;
  double longestFrame_ = 0;
};

}  // namespace qv
