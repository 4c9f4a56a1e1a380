#include "platform/core/job_queue.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <future>

namespace qv {
namespace {

using namespace std::chrono_literals;

/// Holds a worker busy until opened, so that what is queued behind it stays queued.
struct Gate {
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
  std::promise<void> entered;
};

TEST(JobQueue, RunsEveryJobAndAPrioritisedOneFirst) {
  JobQueue jobs(1);
  Gate gate;
  jobs.submit("gate", [&gate](std::stop_token) {
    gate.entered.set_value();
    gate.opened.wait();
  });
  gate.entered.get_future().wait();  // the one worker is busy from here on

  auto order = std::make_shared<Mailbox<std::string>>();
  for (const char* key : {"a", "b", "c", "d"})
    jobs.submit(key, [order, k = std::string(key)](std::stop_token) { order->put(k); });
  EXPECT_TRUE(jobs.prioritise("c"));
  EXPECT_TRUE(jobs.prioritise("c"));  // already first
  EXPECT_FALSE(jobs.prioritise("gate")) << "a running job cannot move";
  EXPECT_FALSE(jobs.prioritise("nothing"));
  EXPECT_EQ(jobs.pending(), 5u);

  gate.open.set_value();
  jobs.waitIdle();
  EXPECT_EQ(jobs.pending(), 0u);
  EXPECT_THAT(order->take(), ::testing::ElementsAre("c", "a", "b", "d"));
}

TEST(JobQueue, AHeldQueueStartsNothingUntilReleasedAndThenWhatWasAskedForFirst) {
  JobQueue jobs(1);
  jobs.hold();
  auto order = std::make_shared<Mailbox<std::string>>();
  std::atomic<int> started{0};
  for (const char* key : {"a", "b", "c"})
    jobs.submit(key, [order, &started, k = std::string(key)](std::stop_token) {
      ++started;
      order->put(k);
    });
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(started.load(), 0);
  EXPECT_TRUE(jobs.prioritise("c"));
  jobs.release();
  jobs.waitIdle();
  EXPECT_THAT(order->take(), ::testing::ElementsAre("c", "a", "b"));

  // Waiting on a held queue lets it go rather than wait for ever.
  jobs.hold();
  jobs.submit("d", [order](std::stop_token) { order->put("d"); });
  jobs.waitIdle();
  EXPECT_THAT(order->take(), ::testing::ElementsAre("d"));
}

TEST(JobQueue, GoingAwayDropsQueuedJobsAndStopsTheRunningOnes) {
  std::atomic<int> ran{0};
  std::promise<void> started;
  auto stoppedEarly = std::make_shared<std::atomic<bool>>(false);
  {
    JobQueue jobs(1);
    // A long job that gives up when asked, as a loader does when the game quits mid-load.
    jobs.submit("long", [&started, stoppedEarly](std::stop_token stop) {
      started.set_value();
      const auto until = std::chrono::steady_clock::now() + 30s;
      while (!stop.stop_requested() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
      stoppedEarly->store(stop.stop_requested());
    });
    for (int i = 0; i < 50; ++i) jobs.submit("queued", [&ran](std::stop_token) { ++ran; });
    started.get_future().wait();
  }
  EXPECT_TRUE(stoppedEarly->load());
  EXPECT_EQ(ran.load(), 0) << "jobs not started are dropped";
}

TEST(JobQueue, AThrowingJobKeepsItsWorker) {
  JobQueue jobs(1);
  std::atomic<bool> after{false};
  jobs.submit("bad", [](std::stop_token) { throw std::runtime_error("no"); });
  jobs.submit("good", [&after](std::stop_token) { after = true; });
  jobs.waitIdle();
  EXPECT_TRUE(after.load());
}

}  // namespace
}  // namespace qv
