// A pulsing pointer sprite that shows the player where to tap.
#pragma once

#include <string>

#include "game/combat/units/animation_curve.h"
#include "platform/engine.h"

namespace qv {
class Image;
}

class HandPointer : public qv::Component {
 public:
  qv::Handle<qv::Image> sprite;
  /// Pulses per second.
  float speed = 0.8f;
  float delayBeforeStart = 1.0f;
  /// Played at the start of each pulse when not empty.
  std::string sfx;
  /// Alpha over one pulse.
  AnimationCurve alphaCurve = AnimationCurve::linear(0, 1, 1, 0);
  bool HandActive = false;
  float t = 0;
  float startTime = 0;

  void ActivateHandPointer();
  void DeActivateHandPointer() { HandActive = false; }

  std::string typeName() const override { return "HandPointer"; }

 protected:
  void awake() override;
  void update() override;
};
