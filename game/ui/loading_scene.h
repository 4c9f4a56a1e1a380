// The loading overlay shown while the next scene loads: it covers the screen and turns its
// spinner. Nothing hides it; the scene load that follows replaces it.
#pragma once

#include "platform/animation.h"
#include "platform/engine.h"

namespace Wux {

class LoadingScene : public qv::Component {
 public:
  /// The overlay's animator, with the state "loadingAni".
  qv::Handle<qv::Animator> ani;

  /// Shows the overlay and plays its animation.
  void startAnimation();

  std::string typeName() const override { return "LoadingScene"; }
};

}  // namespace Wux
