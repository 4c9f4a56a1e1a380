// Resumable routines: C++20 coroutines owned by a component and resumed by the engine.
//
//   qv::Routine FadeOut(float seconds) {
//     co_await qv::waitSeconds(seconds);   // game time, frozen at time scale 0
//     co_await qv::nextFrame();
//     co_await Other();                    // runs another routine to its end
//   }
//   startRoutine(FadeOut(1.5f), "FadeOut");
//
// Pass parameters by value: a routine outlives the call that made it.
//
// Warning: g++ 12 destroys a lambda temporary inside a co_await expression twice. Keep such an
// awaiter in a named variable:  qv::WaitAwaiter w = qv::waitUntil([call] {...}); co_await w;
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace qv {

namespace detail {
struct RoutineTask;
}

/// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { None, NextFrame, GameSeconds, RealSeconds, PhysicsStep, EndOfFrame, Condition };
  Kind kind = Kind::None;
  double seconds = 0;               // GameSeconds, RealSeconds
  std::function<bool()> condition;  // Condition: resume once it returns true
};

/// The return type of a routine body.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    detail::RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;  // the routine that awaits this one, if any
    bool failed = false;                   // ended by an exception: the awaiting one ends too

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { destroy(); }

  bool valid() const { return static_cast<bool>(h_); }
  /// Gives up ownership of the coroutine frame (the scheduler takes it).
  Handle release() { return std::exchange(h_, {}); }

  /// Awaiting a routine runs it inside the awaiting one until it ends.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() & { return {h_}; }
  ChildAwaiter operator co_await() && { return {h_}; }

 private:
  void destroy() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

/// An awaitable that suspends the routine until the engine's condition is met.
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

/// Game seconds (scaled by the time scale).
inline WaitAwaiter waitSeconds(double seconds) { return {{RoutineWait::Kind::GameSeconds, seconds, {}}}; }
/// Real seconds, going on while the game is paused or slowed.
inline WaitAwaiter waitRealSeconds(double seconds) { return {{RoutineWait::Kind::RealSeconds, seconds, {}}}; }
/// The next frame's routine step.
inline WaitAwaiter nextFrame() { return {{RoutineWait::Kind::NextFrame, 0, {}}}; }
/// Just after the next physics step.
inline WaitAwaiter nextPhysicsStep() { return {{RoutineWait::Kind::PhysicsStep, 0, {}}}; }
/// The end of this frame, after rendering.
inline WaitAwaiter endOfFrame() { return {{RoutineWait::Kind::EndOfFrame, 0, {}}}; }
/// Checked once a frame until it returns true.
inline WaitAwaiter waitUntil(std::function<bool()> condition) {
  return {{RoutineWait::Kind::Condition, 0, std::move(condition)}};
}
inline WaitAwaiter waitWhile(std::function<bool()> condition) {
  return waitUntil([c = std::move(condition)] { return !c(); });
}

/// Identifies a started routine for stopRoutine.
using RoutineId = std::uint64_t;

}  // namespace qv
