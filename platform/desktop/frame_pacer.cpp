#include "platform/desktop/frame_pacer.h"

#include <thread>

namespace qv {

void FramePacer::setMaxFps(double maxFps) {
  period_ = maxFps > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / maxFps))
                       : Clock::duration{0};
  started_ = false;
}

FramePacer::Clock::duration FramePacer::wait(Clock::time_point now) {
  if (!active()) return Clock::duration{0};
  if (!started_) {
    started_ = true;
    next_ = now + period_;
    return Clock::duration{0};
  }
  if (now >= next_) {
    // Late: on time again from the next deadline, or from now when far behind.
    next_ = now - next_ > period_ ? now + period_ : next_ + period_;
    return Clock::duration{0};
  }
  const Clock::duration d = next_ - now;
  next_ += period_;
  return d;
}

void FramePacer::pace() {
  const Clock::duration d = wait(Clock::now());
  if (d.count() > 0) std::this_thread::sleep_for(d);
}

}  // namespace qv
