// Routines: starting, waiting, resuming and stopping.
#include <algorithm>
#include <exception>

#include "platform/core/scheduler.h"

namespace qv {

namespace {
constexpr double kTimeEpsilon = 1e-9;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  // A routine that failed does not hand back to the one awaiting it: the whole chain ends.
  if (h.promise().failed) {
    if (h.promise().task) h.promise().task->stopped = true;
    return std::noop_coroutine();
  }
  if (auto next = h.promise().continuation) return next;
  return std::noop_coroutine();
}

namespace {

std::string currentError() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

/// "Routine Name of Type on Object", for error lines.
std::string describeRoutine(const detail::RoutineTask* task) {
  std::string text = "Routine " + (task && !task->name.empty() ? task->name : std::string("(unnamed)"));
  if (task && task->owner) text += " of " + task->owner->typeName() + " on " + task->owner->name();
  return text;
}

}  // namespace

void Routine::promise_type::unhandled_exception() noexcept {
  failed = true;
  logError(describeRoutine(task) + " ended by an exception: " + currentError());
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  child.promise().task = parent.promise().task;
  child.promise().continuation = parent;
  return child;
}

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
  detail::RoutineTask* task = h.promise().task;
  if (!task) return;  // a routine resumed outside the engine: it stays suspended
  const Time& t = task->engine->time();
  task->current = h;
  task->wait = std::move(wait);
  task->frameStamp = t.frameCount();
  task->physicsStamp = t.physicsStepCount();
  task->generation++;
  if (task->wait.kind == RoutineWait::Kind::GameSeconds) task->wakeAt = t.time() + task->wait.seconds;
  if (task->wait.kind == RoutineWait::Kind::RealSeconds) task->wakeAt = t.unscaledTime() + task->wait.seconds;
}

Engine::Scheduler::~Scheduler() {
  for (auto& task : tasks)
    if (task->root) task->root.destroy();
}

RoutineId Engine::Scheduler::start(Component& owner, Routine routine, std::string name) {
  if (!routine.valid()) return 0;
  auto task = std::make_unique<detail::RoutineTask>();
  task->id = nextRoutineId++;
  task->owner = &owner;
  task->name = std::move(name);
  task->engine = &engine;
  task->root = routine.release();
  task->root.promise().task = task.get();
  task->current = task->root;
  detail::RoutineTask& ref = *task;
  tasks.push_back(std::move(task));
  resume(ref);
  return ref.id;
}

void Engine::Scheduler::resume(detail::RoutineTask& task) {
  if (task.finished || task.stopped) return;
  task.running = true;
  task.current.resume();
  task.running = false;
  if (task.root.done() || task.stopped) {
    task.stopped = true;
    stop(task);
  }
}

void Engine::Scheduler::stop(detail::RoutineTask& task) {
  if (task.finished) return;
  task.stopped = true;
  if (task.running) return;  // resume() ends it when it suspends
  task.finished = true;
  if (task.root) task.root.destroy();
  task.root = {};
  task.current = {};
}

void Engine::Scheduler::stopOwned(const Component& owner) {
  for (auto& task : tasks)
    if (task->owner == &owner) stop(*task);
}

void Engine::Scheduler::resumeWaiting(RoutineWait::Kind kind) {
  const Time& t = engine.time();
  struct Due {
    detail::RoutineTask* task;
    std::uint64_t generation;
  };
  std::vector<Due> due;
  for (auto& task : tasks) {
    if (task->finished || task->stopped || task->running) continue;
    const RoutineWait& w = task->wait;
    bool ready = false;
    switch (kind) {
      case RoutineWait::Kind::PhysicsStep:
        ready = w.kind == kind && t.physicsStepCount() > task->physicsStamp;
        break;
      case RoutineWait::Kind::EndOfFrame:
        ready = w.kind == kind;
        break;
      default:  // the frame's routine step: frames, seconds and conditions
        if (t.frameCount() <= task->frameStamp) break;
        if (w.kind == RoutineWait::Kind::NextFrame) ready = true;
        if (w.kind == RoutineWait::Kind::GameSeconds) ready = t.time() + kTimeEpsilon >= task->wakeAt;
        if (w.kind == RoutineWait::Kind::RealSeconds) ready = t.unscaledTime() + kTimeEpsilon >= task->wakeAt;
        if (w.kind == RoutineWait::Kind::Condition) {
          try {
            ready = !w.condition || w.condition();
          } catch (...) {
            logError(describeRoutine(task.get()) + " ended: its condition threw: " + currentError());
            stop(*task);
          }
        }
        break;
    }
    if (ready) due.push_back({task.get(), task->generation});
  }
  // A routine that waits again while this pass runs is not resumed twice in it.
  for (const Due& d : due)
    if (d.task->generation == d.generation) resume(*d.task);
  prune();
}

void Engine::Scheduler::prune() {
  std::erase_if(tasks, [](const std::unique_ptr<detail::RoutineTask>& t) { return t->finished && !t->running; });
}

void Engine::Scheduler::schedule(Component& owner, std::string_view method, double delay, double rate) {
  const Time& t = engine.time();
  detail::DelayedCall call;
  call.owner = &owner;
  call.method = std::string(method);
  call.due = t.time() + std::max(0.0, delay);
  call.rate = rate;
  call.seq = nextCallSeq++;
  call.frameStamp = t.frameCount();
  calls.push_back(std::move(call));
}

void Engine::Scheduler::cancel(const Component& owner, std::string_view method, bool all) {
  for (auto& call : calls)
    if (call.owner == &owner && (all || call.method == method)) call.cancelled = true;
}

void Engine::Scheduler::runDueCalls() {
  const Time& t = engine.time();
  std::vector<size_t> due;
  for (size_t i = 0; i < calls.size(); ++i) {
    const auto& c = calls[i];
    if (!c.cancelled && t.frameCount() > c.frameStamp && t.time() + kTimeEpsilon >= c.due) due.push_back(i);
  }
  std::sort(due.begin(), due.end(), [this](size_t a, size_t b) {
    if (calls[a].due != calls[b].due) return calls[a].due < calls[b].due;
    return calls[a].seq < calls[b].seq;
  });
  for (size_t i : due) {
    // Index access: a call may schedule more calls, which grows the table.
    if (calls[i].cancelled) continue;
    Component* owner = calls[i].owner;
    std::string method = calls[i].method;
    if (calls[i].rate > 0) {
      calls[i].due += calls[i].rate;
      calls[i].frameStamp = t.frameCount();
    } else {
      calls[i].cancelled = true;
    }
    owner->callMethod(method);
  }
  std::erase_if(calls, [](const detail::DelayedCall& c) { return c.cancelled; });
}

}  // namespace qv
