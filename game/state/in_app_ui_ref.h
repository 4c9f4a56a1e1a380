// A handle on the coins screen, which the game state manager opens when the player is short of
// coins. Showing it activates the screen's scene object; its components take it from there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/engine.h"

namespace Wux {

/// Refers to the coins screen's object by id, not by pointer: a handle kept by an alert's button
/// may outlive the scene, and then showing it does nothing instead of touching a dead object.
class InAppUIRef {
 public:
  InAppUIRef() = default;
  /// The screen's object (the coins screen passes its own gameObject()); none for no screen.
  InAppUIRef(qv::GameObject* screen)  // implicit: callers pass their object as it is
      : engine_(screen ? &screen->engine() : nullptr), id_(screen ? screen->id() : 0) {}
  InAppUIRef(qv::GameObject& screen) : InAppUIRef(&screen) {}
  /// The object of the screen's component (an InAppUI*).
  InAppUIRef(const qv::Component* screen) : InAppUIRef(screen ? &screen->gameObject() : nullptr) {}
  InAppUIRef(std::nullptr_t) {}

  bool empty() const { return id_ == 0; }
  /// The object while it is alive; none after it was destroyed or for an empty handle.
  qv::GameObject* object() const {
    if (!engine_) return nullptr;
    for (qv::GameObject* o : engine_->objects())
      if (o->id() == id_) return o;
    return nullptr;
  }
  /// Activates the screen's object; a debug line and nothing else when it is gone or none.
  void show() const {
    if (qv::GameObject* o = object()) {
      o->setActive(true);
    } else {
      qv::logDebug("No coins screen to show");
    }
  }

 private:
  qv::Engine* engine_ = nullptr;
  std::uint64_t id_ = 0;
};

}  // namespace Wux
