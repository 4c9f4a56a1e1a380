#include "platform/dispatcher.h"

#include <exception>
#include <string>

#include "platform/log.h"

namespace qv {

void MainThreadDispatcher::post(std::function<void()> action) {
  if (!action) {
    logWarning("Ignoring an empty action posted to the main thread");
    return;
  }
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(action));
}

size_t MainThreadDispatcher::runPending() {
  // Take the whole batch and run it unlocked: actions may post, and posters must never wait for
  // game code to finish.
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  for (auto& action : batch) {
    // One failing action must not drop the rest of the batch (a reward, an ad's close action).
    try {
      action();
    } catch (const std::exception& e) {
      logError(std::string("A main-thread action failed: ") + e.what());
    } catch (...) {
      logError("A main-thread action failed with an unknown exception");
    }
  }
  return batch.size();
}

size_t MainThreadDispatcher::pendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace qv
