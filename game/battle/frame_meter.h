// Frame data of one side's attacks, counted frame by frame: the wind-up before the attack first
// checks for hits, the active frames in which it checks, and the recovery until the unit is free
// again; after a hit or a block, the frame advantage (the frames the attacker is free before
// the one it struck, negative when the other is free first).
#pragma once

#include <cstdint>
#include <optional>

#include "game/combat/units/unit_types.h"

struct AttackFrames {
  int windup = 0, active = 0, recovery = 0;
  bool finished = false;
  /// Frames the attacker was free before the one it struck; none until both are free again
  /// (or when it struck nothing).
  std::optional<int> advantage;
};

class FrameMeterSide {
 public:
  /// True for the states of an attack.
  static bool attacking(UNITSTATE s);
  /// True for the states in which a unit may act again.
  static bool free(UNITSTATE s);

  /// One frame of this side: its state, whether its attack checked for hits during the frame,
  /// and the start time of its latest attack (a new value starts a new attack, as a combo's
  /// next step does).
  void frame(std::int64_t frameNumber, UNITSTATE state, bool checked, double attackStart);
  /// Its attack reached the other side (hit or block) this frame.
  void struck() { struck_ = true; }
  /// The other side is free (true) or stunned this frame; read after both sides' frame().
  void otherFree(std::int64_t frameNumber, bool free);

  /// The attack in progress or the last one, if any.
  const std::optional<AttackFrames>& last() const { return last_; }

 private:
  std::optional<AttackFrames> last_;
  bool wasAttacking_ = false;
  bool checkedYet_ = false;
  double attackStart_ = -1;
  bool struck_ = false;
  std::optional<std::int64_t> freeAt_, otherFreeAt_;
  bool otherWasStunned_ = false;
};
