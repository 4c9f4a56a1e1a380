// The queue through which other threads hand work to the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace qv {

/// Actions posted from any thread, run on the main thread at the start of a frame.
///
/// Actions run in the order they arrived. An action posted while the queue is being run waits
/// for the next runPending(), so an action that posts itself again cannot hold the frame up.
/// Actions still queued when the dispatcher is destroyed are dropped.
class MainThreadDispatcher {
 public:
  /// Queues an action; safe from any thread.
  void post(std::function<void()> action);
  /// Runs the actions queued before this call, oldest first; main thread only. Returns how many ran.
  size_t runPending();
  /// Number of actions waiting for the next runPending().
  size_t pendingCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace qv
