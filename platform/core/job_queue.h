// Internal: a small pool of worker threads for pure computation off the main thread (sprites
// rasterised, sounds synthesised, cache files read and written).
//
// Jobs never touch engine objects, SDL, GL or the log (whose sinks write the trace, which reads
// the frame counter): they work on values they own and hand their results back through a
// mailbox that the main thread empties.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qv {

class JobQueue {
 public:
  /// A job; it should give up early once the token asks it to stop (the game is quitting).
  using Job = std::function<void(std::stop_token)>;

  /// Starts `threads` workers (at least one).
  explicit JobQueue(unsigned threads = defaultThreads());
  /// Drops the jobs not started, asks the running ones to stop and waits for them.
  ~JobQueue();
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  /// A few workers, leaving a core to the main thread and the graphics driver: 1 to 3.
  static unsigned defaultThreads();

  /// Queues a job under a key (for prioritise). Jobs start in the order they were queued.
  void submit(std::string key, Job job);
  /// Moves the queued job of that key to the front; false when it has started or is unknown.
  bool prioritise(std::string_view key);
  /// Keeps queued jobs from starting (running ones go on) until release(): the first frame
  /// gets the machine to itself, and the jobs it asked for go first.
  void hold();
  void release();
  /// Blocks until every job has run (the queue is empty and no worker is busy); a held queue
  /// is released first.
  void waitIdle();
  /// Jobs queued or running.
  size_t pending() const;
  unsigned threads() const { return static_cast<unsigned>(workers_.size()); }

 private:
  struct Entry {
    std::string key;
    Job job;
  };
  void work(std::stop_token stop);

  mutable std::mutex mutex_;
  std::condition_variable_any wake_;  // a job was queued, or stop
  std::condition_variable idle_;      // a job ended
  std::deque<Entry> queue_;
  size_t running_ = 0;
  bool held_ = false;
  std::vector<std::jthread> workers_;  // last: they go before what they use
};

/// Results handed from workers to the main thread: put() from any thread, take() on the main
/// thread. A mailbox is shared (std::shared_ptr), so a job that outlives its consumer writes
/// into a box nobody reads, never into freed memory.
template <class T>
class Mailbox {
 public:
  void put(T value) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(value));
  }
  std::vector<T> take() {
    std::lock_guard lock(mutex_);
    std::vector<T> out;
    out.swap(items_);
    return out;
  }
  /// take() for a frame: it never waits for a worker that holds the box (one of lower priority
  /// may be kept off the CPU for a while); whatever it misses comes with a later frame.
  std::vector<T> tryTake() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    std::vector<T> out;
    if (lock) out.swap(items_);
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<T> items_;
};

}  // namespace qv
