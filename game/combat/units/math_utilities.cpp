#include "game/combat/units/math_utilities.h"

#include <cmath>

namespace {
constexpr float kHalfPi = 3.14159265358979f * 0.5f;

float lerpClamped(float start, float end, float factor) {
  factor = factor < 0 ? 0 : (factor > 1 ? 1 : factor);
  return start + (end - start) * factor;
}
}  // namespace

float MathUtilities::Sinerp(float start, float end, float value) {
  return lerpClamped(start, end, std::sin(value * kHalfPi));
}

float MathUtilities::Coserp(float start, float end, float value) {
  return lerpClamped(start, end, 1.0f - std::cos(value * kHalfPi));
}

float MathUtilities::CoSinLerp(float start, float end, float value) {
  return lerpClamped(start, end, value * value * (3.0f - 2.0f * value));
}
