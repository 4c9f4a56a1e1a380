// A short slow motion of the whole game, timed in real seconds so that it lasts the same on the
// clock whatever the time scale.
#pragma once

#include <string>

#include "platform/engine.h"

class CamSlowMotionDelay : public qv::Component {
 public:
  float slowMotionTimeScale = 0.2f;

  /// Abandons a slow motion already running here (without restoring) and starts a new one of
  /// `duration` real seconds; at its end the time scale becomes GameSettings.timeScale, or 1.0
  /// without the "GameSettings" resource.
  void StartSlowMotionDelay(float duration);

  std::string typeName() const override { return "CamSlowMotionDelay"; }

 private:
  qv::Routine SlowMotionRoutine(float duration);
};
