// Blinks a set of objects faster and faster, then hides them (a pickup about to vanish, an
// effect fading out).
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

class FlickerEffect : public qv::Component {
 public:
  float pauzeBeforeStart = 1.3f;
  float flickerSpeedStart = 15;
  float flickerSpeedEnd = 35;
  float Duration = 2.0f;
  bool DestroyOnFinish = false;
  /// The objects that blink.
  std::vector<qv::GameObject*> GFX;

  std::string typeName() const override { return "FlickerEffect"; }

 protected:
  void start() override;

 private:
  qv::Routine FlickerRoutine();
};
