// The one seeded random generator of the game, so that a headless run with a seed repeats exactly.
#pragma once

#include <cstdint>

namespace qv {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { setSeed(seed); }

  void setSeed(std::uint64_t seed);
  std::uint64_t seed() const { return seed_; }

  /// An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  /// A float in [minInclusive, maxInclusive]; both ends can come up.
  float range(float minInclusive, float maxInclusive);
  /// A float in [0, 1], both ends included.
  float value();

  /// The process-wide generator (a singleton, reset with the others).
  static Random& global();

 private:
  std::uint64_t next();

  std::uint64_t seed_ = 1;
  std::uint64_t state_[4] = {};
};

}  // namespace qv
