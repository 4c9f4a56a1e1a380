// A curve-driven shake of the main camera's local position, for the weight of blows.
#pragma once

#include <string>

#include "game/combat/units/animation_curve.h"
#include "platform/engine.h"

class CamShake : public qv::Component {
 public:
  /// Offsets over the shake parameter; small, starting and ending near zero.
  AnimationCurve camShakeY;
  AnimationCurve camShakeX;
  AnimationCurve camShakeZ;
  /// Scales every shake.
  float multiplier = 1.0f;
  /// Gives each axis a random sign per shake.
  bool randomize = false;
  /// Shake length parameter: the parameter grows by frame time / time but stops at `time`,
  /// so a shake lasts time² seconds and samples the curves over 0..time (0.25 s over 0..0.5
  /// by default). Intended: the tuned shakes rely on it.
  float time = 0.5f;

  CamShake();

  /// Starts one more shake; earlier ones keep running and the last to run in a frame wins.
  void Shake(float intensity);
  /// -1 or +1 with equal odds.
  int getRandomValue();

  std::string typeName() const override { return "CamShake"; }

 private:
  qv::Routine DoShake(float scale);
};
