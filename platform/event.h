// Process-wide events: static listener lists raised in subscription order.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/singleton.h"

namespace qv {

/// A list of listeners raised in the order they subscribed.
///
/// Removing any listener while the list is being raised is safe: a removed listener that has
/// not been called yet is not called. Listeners added during a raise are called from the next
/// raise on. Every event is cleared by resetAllSingletons(), as a fresh process would have it.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Event() { resetId_ = detail::registerReset([this] { clear(); }, true); }
  ~Event() { detail::unregisterReset(resetId_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  /// Subscribes a handler; `owner` lets removeAll(owner) drop every handler of one subscriber.
  Id add(Handler handler, const void* owner = nullptr) {
    Id id = nextId_++;
    listeners_.push_back({id, owner, std::move(handler), true});
    return id;
  }
  void remove(Id id) {
    for (auto& l : listeners_)
      if (l.id == id) l.alive = false;
    compact();
  }
  void removeAll(const void* owner) {
    for (auto& l : listeners_)
      if (l.owner == owner) l.alive = false;
    compact();
  }
  void clear() {
    for (auto& l : listeners_) l.alive = false;
    compact();
  }
  size_t size() const {
    size_t n = 0;
    for (auto& l : listeners_) n += l.alive ? 1 : 0;
    return n;
  }
  bool empty() const { return size() == 0; }

  /// Calls every listener in subscription order.
  void raise(Args... args) {
    ++raising_;
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) {
      if (!listeners_[i].alive) continue;
      Handler handler = listeners_[i].handler;  // the listener may remove itself while it runs
      handler(args...);
    }
    --raising_;
    compact();
  }

 private:
  struct Listener {
    Id id;
    const void* owner;
    Handler handler;
    bool alive;
  };
  void compact() {
    if (raising_ == 0) std::erase_if(listeners_, [](const Listener& l) { return !l.alive; });
  }

  std::vector<Listener> listeners_;
  Id nextId_ = 1;
  int raising_ = 0;
  std::uint64_t resetId_ = 0;
};

}  // namespace qv
