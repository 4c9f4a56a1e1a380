/*
 * Checks how MainThreadDispatcher hands actions from posting threads to the one that calls
 * runPending. A run takes the actions waiting when it starts, runs them in order and returns; what
 * is posted meanwhile waits for the next run. The actions write into local vectors, so the order
 * and number of runs can be read off afterwards.
 */
#include "platform/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "support/log_capture.h"

namespace qv {
namespace {

TEST(Dispatcher, RunsActionsInArrivalOrderOncePerPost) {
  MainThreadDispatcher dispatcher;
  std::vector<int> ran;
  for (int i = 1; i <= 5; ++i) dispatcher.post([&ran, i] { ran.push_back(i); });
  EXPECT_EQ(dispatcher.pendingCount(), 5u);

  EXPECT_EQ(dispatcher.runPending(), 5u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(dispatcher.pendingCount(), 0u);
  EXPECT_EQ(dispatcher.runPending(), 0u);
  EXPECT_EQ(ran.size(), 5u);
}

// The main thread keeps draining while the posters run, as frames would.
TEST(Dispatcher, KeepsEveryThreadsOrderWhilePostingAndRunningOverlap) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 2000;
  MainThreadDispatcher dispatcher;
  std::vector<std::pair<int, int>> ran;  // touched by actions only, so by the main thread only
  std::atomic<int> finished{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) dispatcher.post([&ran, t, i] { ran.emplace_back(t, i); });
      // Counted after the thread's last post, so once the main thread sees 4, the 8000 posts have
      // been made. Some may still be queued, which is why runPending is called once more after the
      // joins.
      ++finished;
    });
  }
  while (finished.load() < kThreads) dispatcher.runPending();
  for (auto& poster : posters) poster.join();
  dispatcher.runPending();

  ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kPerThread));
  // next[t] is the number expected next from thread t. Threads may interleave freely: (0,0),
  // (1,0), (0,1) passes, but (0,1) first fails. Together with the total above, this rules out
  // losses and repeats.
  std::vector<int> next(kThreads, 0);
  for (auto [t, i] : ran) {
    ASSERT_EQ(i, next[t]) << "thread " << t;
    ++next[t];
  }
  EXPECT_EQ(dispatcher.pendingCount(), 0u);
}

TEST(Dispatcher, ActionsPostedWhileRunningWaitForTheNextRun) {
  MainThreadDispatcher dispatcher;
  std::vector<std::string> ran;
  // Posts itself again: a queue drained until empty would run it over and over in one call.
  int againRuns = 0;
  // Stops posting itself at the 100th run, so a dispatcher that drained until empty would fail the
  // checks below instead of hanging the test.
  std::function<void()> again = [&] {
    ran.push_back("again");
    if (++againRuns < 100) dispatcher.post(again);
  };
  dispatcher.post([&] {
    ran.push_back("first");
    std::thread worker([&] { dispatcher.post([&] { ran.push_back("from worker"); }); });
    // Joining inside the action means the worker must be able to post while runPending is running;
    // a lock held across the actions would deadlock here. It also puts "from worker" ahead of the
    // repeated "again".
    worker.join();
  });
  dispatcher.post(again);
  dispatcher.post([&] { ran.push_back("last"); });

  EXPECT_EQ(dispatcher.runPending(), 3u);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "again", "last"}));
  EXPECT_EQ(dispatcher.pendingCount(), 2u);

  ran.clear();
  EXPECT_EQ(dispatcher.runPending(), 2u);
  EXPECT_EQ(ran, (std::vector<std::string>{"from worker", "again"}));
  EXPECT_EQ(dispatcher.pendingCount(), 1u);
}

TEST(Dispatcher, AFailingActionDoesNotDropTheOthers) {
  MainThreadDispatcher dispatcher;
  test::LogCapture log;
  std::vector<int> ran;
  dispatcher.post(std::function<void()>());
  dispatcher.post([&] { ran.push_back(1); });
  dispatcher.post([] { throw std::runtime_error("reward lost"); });
  dispatcher.post([] { throw 42; });
  dispatcher.post([&] { ran.push_back(2); });
  // Five posts, four waiting: the empty function is never queued.
  EXPECT_EQ(dispatcher.pendingCount(), 4u);

  dispatcher.runPending();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_TRUE(log.has(LogLevel::Warning, "Ignoring an empty action posted to the main thread"));
  EXPECT_TRUE(log.hasContaining(LogLevel::Error, "reward lost"));
  // One error for each throw. The thrown int is no std::exception, so it needs a handler of its
  // own.
  EXPECT_EQ(log.count(LogLevel::Error), 2u);
}

}  // namespace
}  // namespace qv
