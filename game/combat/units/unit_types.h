// The small vocabulary every fighting unit shares: its states, its facing, the combat actions
// of the input, and the classification of attacks.
#pragma once

#include <cstdint>

/// The state a unit is in; it decides which inputs and hits the unit accepts.
enum class UNITSTATE : std::int32_t {
  IDLE = 0,
  WALK = 1,
  JUMPING = 2,
  LAND = 3,
  JUMPKICK = 4,
  PUNCH = 5,
  KICK = 6,
  ATTACK = 7,
  DEFEND = 8,
  HIT = 9,
  DEATH = 10,
  THROW = 11,
  PICKUPITEM = 12,
  KNOCKDOWN = 13,
  KNOCKDOWNGROUNDED = 14,
  GROUNDPUNCH = 15,
  GROUNDKICK = 16,
  GROUNDHIT = 17,
  STANDUP = 18,
  USEWEAPON = 19,
};

/// A facing, and a sign: a unit facing d looks along world (0, 0, -d), places its hit volumes
/// along world x × d and faces targets on the x side given by d. "Right" and "Left" are screen
/// directions (screen-right is world -x). Only the two horizontal values are used for facing.
enum class DIRECTION : std::int32_t {
  Right = -1,
  Left = 1,
  Up = 2,
  Down = -2,
};

/// The facing as a number (-1 or 1 for the horizontal values).
constexpr int toInt(DIRECTION d) { return static_cast<int>(d); }
constexpr float toFloat(DIRECTION d) { return static_cast<float>(static_cast<int>(d)); }

/// A discrete combat action of the input.
enum class INPUTACTION : std::int32_t {
  NONE = 0,
  PUNCH = 1,
  KICK = 2,
  JUMP = 3,
  DEFEND = 4,
  WEAPONATTACK = 5,
};

/// Classification of attacks; declared for the attack data, read by no combat code.
enum class AttackType : std::int32_t {
  Default = 0,
  SoftPunch = 10,
  MediumPunch = 20,
  KnockDown = 30,
  SoftKick = 40,
  HardKick = 50,
  SpecialMove = 60,
  DeathBlow = 70,
};
