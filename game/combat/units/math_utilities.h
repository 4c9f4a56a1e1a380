// Eased interpolations in single precision; each factor is clamped to 0..1.
#pragma once

class MathUtilities {
 public:
  /// Eases out: factor sin(value × π/2).
  static float Sinerp(float start, float end, float value);
  /// Eases in: factor 1 − cos(value × π/2).
  static float Coserp(float start, float end, float value);
  /// Smooth step: factor value² × (3 − 2 × value).
  static float CoSinLerp(float start, float end, float value);
};
