#include "platform/core/job_queue.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace qv {
namespace {

constexpr int kWorkerNiceness = 10;

}  // namespace

JobQueue::JobQueue(unsigned threads) {
  threads = std::max(1u, threads);
  workers_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this](std::stop_token stop) { work(stop); });
}

JobQueue::~JobQueue() {
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
  }
  for (auto& worker : workers_) worker.request_stop();
  workers_.clear();  // joins; a running job sees its token and ends early
}

unsigned JobQueue::defaultThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u);
}

void JobQueue::submit(std::string key, Job job) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(key), std::move(job)});
  }
  wake_.notify_one();
}

bool JobQueue::prioritise(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Entry& e) { return e.key == key; });
  if (it == queue_.end()) return false;
  if (it != queue_.begin()) {
    Entry e = std::move(*it);
    queue_.erase(it);
    queue_.push_front(std::move(e));
  }
  return true;
}

void JobQueue::hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void JobQueue::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  wake_.notify_all();
}

void JobQueue::waitIdle() {
  release();
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

size_t JobQueue::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size() + running_;
}

void JobQueue::work(std::stop_token stop) {
  // Loading in the background must not take the CPU from the frame: a worker yields to the
  // main thread and the graphics driver's threads (on Linux a thread has a niceness of its own).
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kWorkerNiceness);
  std::unique_lock lock(mutex_);
  while (true) {
    if (!wake_.wait(lock, stop, [this] { return !held_ && !queue_.empty(); })) return;  // asked to stop
    Entry entry = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    // A job that throws must not take the worker (and the process) with it; jobs report their
    // own failures through their mailboxes, so there is nothing more to say here.
    try {
      entry.job(stop);
    } catch (...) {
    }
    entry.job = nullptr;  // whatever it holds goes before the next job starts
    lock.lock();
    --running_;
    idle_.notify_all();
  }
}

}  // namespace qv
