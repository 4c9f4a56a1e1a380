// Process-wide singletons, created on first use and reset together for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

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

}  // namespace qv
