// A float curve given as data: keys of time, value and tangents, evaluated as cubic Hermite
// segments and held at the end values outside the keys.
#pragma once

#include <initializer_list>
#include <vector>

struct AnimationCurve {
  struct Key {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving it
  };

  std::vector<Key> keys;  // sorted by time

  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Key> k) : keys(k) {}

  /// A straight line through two points.
  static AnimationCurve linear(float t0, float v0, float t1, float v1);
  /// A flat line: the same value everywhere.
  static AnimationCurve constant(float value) { return AnimationCurve{{0, value, 0, 0}}; }

  /// The value at `t`; 0 for a curve without keys.
  float Evaluate(float t) const;
  float operator()(float t) const { return Evaluate(t); }
};
