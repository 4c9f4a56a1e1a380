// Process-wide state: singletons created on first use, and the other values that outlive a scene
// (published instances, flags, caches, events). One registry resets them all for tests.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace qv {

namespace detail {
/// Registers a reset action; resetAllSingletons() runs them newest first. A one-shot action is
/// dropped once it ran (a destroyed singleton); a lasting one runs at every reset (an event).
std::uint64_t registerReset(std::function<void()> reset, bool lasting = false);
void unregisterReset(std::uint64_t id);
}  // namespace detail

/// Destroys every singleton and clears every process-wide event, newest first, so that a test
/// starts as a fresh process would.
void resetAllSingletons();

/// A typed holder of one process-wide object.
///
/// instance() creates the object on first use with its default constructor; emplace() or set() put a
/// chosen object (a backend, a test double) in its place; reset() destroys it.
template <class T>
class Singleton {
 public:
  static T& instance() {
    if (!slot()) set(std::make_unique<T>());
    return *slot();
  }
  static bool hasValue() { return slot() != nullptr; }
  /// The object, or none when it has not been created.
  static T* get() { return slot().get(); }
  template <class U = T, class... Args>
  static U& emplace(Args&&... args) {
    auto obj = std::make_unique<U>(std::forward<Args>(args)...);
    U& ref = *obj;
    set(std::unique_ptr<T>(std::move(obj)));
    return ref;
  }
  /// Puts an object made elsewhere in place of the current one.
  static void set(std::unique_ptr<T> obj) {
    reset();
    slot() = std::move(obj);
    resetId() = detail::registerReset([] { destroy(); });
  }
  static void reset() {
    if (resetId()) detail::unregisterReset(resetId());
    destroy();
  }

 private:
  static void destroy() {
    resetId() = 0;
    // Move out first: a destructor that asks for the instance must not see a half-dead one.
    std::unique_ptr<T> old = std::move(slot());
  }
  static std::unique_ptr<T>& slot() {
    static std::unique_ptr<T> s;
    return s;
  }
  static std::uint64_t& resetId() {
    static std::uint64_t id = 0;
    return id;
  }
};

/// A process-wide value that is not an object of its own: a scene component's published
/// instance, a flag, a counter, a cache.
///
/// It holds its initial value at the start and again after every resetAllSingletons() (after
/// the singletons are gone). Declare it static: a static member, a variable at namespace scope or
/// one inside a function. It reads like the value it holds; a pointer also with ->.
template <class T>
class ProcessValue {
 public:
  ProcessValue()
    requires std::default_initializable<T>
      : ProcessValue(T{}) {}
  explicit ProcessValue(T initial) : initial_(initial), value_(std::move(initial)) {
    resetId_ = detail::registerReset([this] { value_ = initial_; }, true);
  }
  ~ProcessValue() { detail::unregisterReset(resetId_); }
  ProcessValue(const ProcessValue&) = delete;
  ProcessValue& operator=(const ProcessValue&) = delete;

  ProcessValue& operator=(T value) {
    value_ = std::move(value);
    return *this;
  }
  T& get() { return value_; }
  const T& get() const { return value_; }
  operator const T&() const { return value_; }
  T operator->() const
    requires std::is_pointer_v<T>
  {
    return value_;
  }

 private:
  T initial_;
  T value_;
  std::uint64_t resetId_ = 0;
};

}  // namespace qv
