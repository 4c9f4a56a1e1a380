// Internal: the routine and delayed-call tables of the engine.
#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace qv::detail {

/// One started routine: the outermost coroutine and the innermost one to resume.
struct RoutineTask {
  RoutineId id = 0;
  Component* owner = nullptr;
  std::string name;
  Engine* engine = nullptr;
  Routine::Handle root;
  std::coroutine_handle<> current;
  RoutineWait wait;
  double wakeAt = 0;               // game or real seconds, by wait kind
  std::int64_t frameStamp = 0;     // frame in which the wait began
  std::int64_t physicsStamp = 0;   // physics step in which the wait began
  std::uint64_t generation = 0;    // counts suspensions, so a stale snapshot entry is skipped
  bool running = false;
  bool stopped = false;
  bool finished = false;
};

struct DelayedCall {
  Component* owner = nullptr;
  std::string method;
  double due = 0;
  double rate = 0;  // > 0: repeats
  std::uint64_t seq = 0;
  std::int64_t frameStamp = 0;
  bool cancelled = false;
};

}  // namespace qv::detail

namespace qv {

struct Engine::Scheduler {
  explicit Scheduler(Engine& e) : engine(e) {}
  ~Scheduler();

  Engine& engine;
  std::vector<std::unique_ptr<detail::RoutineTask>> tasks;
  std::vector<detail::DelayedCall> calls;
  RoutineId nextRoutineId = 1;
  std::uint64_t nextCallSeq = 1;

  RoutineId start(Component& owner, Routine routine, std::string name);
  void resume(detail::RoutineTask& task);
  /// Ends a routine: now, or when it next suspends if it is running.
  void stop(detail::RoutineTask& task);
  void stopOwned(const Component& owner);
  /// Resumes every routine whose wait of this kind is over.
  void resumeWaiting(RoutineWait::Kind kind);
  void prune();

  void schedule(Component& owner, std::string_view method, double delay, double rate);
  void cancel(const Component& owner, std::string_view method, bool all);
  void runDueCalls();
};

}  // namespace qv
