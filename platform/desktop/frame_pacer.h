// Keeps a window's frames at a target rate when nothing else does (the swap interval refused,
// as under Xvfb, or turned off): deadlines one period apart, so the rate does not drift with
// the time each frame takes, and a frame that is late by more than a period starts the schedule
// again instead of rushing to catch up.
#pragma once

#include <chrono>

namespace qv {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  /// `maxFps` of 0 or less paces nothing.
  explicit FramePacer(double maxFps = 0) { setMaxFps(maxFps); }
  void setMaxFps(double maxFps);
  bool active() const { return period_.count() > 0; }

  /// How long to wait, from `now`, before showing the frame that is ready; moves the schedule on
  /// by one frame.
  Clock::duration wait(Clock::time_point now);
  /// Waits that long.
  void pace();

 private:
  Clock::duration period_{0};
  Clock::time_point next_{};
  bool started_ = false;
};

}  // namespace qv
