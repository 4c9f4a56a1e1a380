// The enemy's vocabulary: how far the target is, and how the enemy goes about it.
#pragma once

#include <cstdint>

/// Distance bands from the enemy to its target.
enum class RANGE : std::int32_t {
  ATTACKRANGE = 0,
  CLOSERANGE = 1,
  MIDRANGE = 2,
  FARRANGE = 3,
};

/// What an enemy does about its target.
enum class ENEMYTACTIC : std::int32_t {
  ENGAGE = 0,
  KEEPCLOSEDISTANCE = 1,
  KEEPMEDIUMDISTANCE = 2,
  KEEPFARDISTANCE = 3,
  STANDSTILL = 4,
};
