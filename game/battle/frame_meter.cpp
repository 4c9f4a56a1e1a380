#include "game/battle/frame_meter.h"

bool FrameMeterSide::attacking(UNITSTATE s) {
  switch (s) {
    case UNITSTATE::PUNCH:
    case UNITSTATE::KICK:
    case UNITSTATE::ATTACK:
    case UNITSTATE::JUMPKICK:
    case UNITSTATE::GROUNDPUNCH:
    case UNITSTATE::GROUNDKICK:
    case UNITSTATE::USEWEAPON:
    case UNITSTATE::THROW: return true;
    default: return false;
  }
}

bool FrameMeterSide::free(UNITSTATE s) {
  return s == UNITSTATE::IDLE || s == UNITSTATE::WALK || s == UNITSTATE::DEFEND || s == UNITSTATE::JUMPING;
}

void FrameMeterSide::frame(std::int64_t frameNumber, UNITSTATE state, bool checked, double attackStart) {
  const bool now = attacking(state);
  if (now && (!wasAttacking_ || attackStart != attackStart_)) {
    last_ = AttackFrames{};
    checkedYet_ = false;
    struck_ = false;
    freeAt_.reset();
    otherFreeAt_.reset();
    otherWasStunned_ = false;
  }
  attackStart_ = attackStart;
  if (now && last_) {
    if (checked) {
      // A check after recovery began (a multi-hit) counts the frames between as active too.
      last_->active += 1 + last_->recovery;
      last_->recovery = 0;
      checkedYet_ = true;
    } else if (checkedYet_) {
      ++last_->recovery;
    } else {
      ++last_->windup;
    }
  } else if (wasAttacking_ && last_ && !last_->finished) {
    last_->finished = true;
    freeAt_ = frameNumber;
  }
  wasAttacking_ = now;
}

void FrameMeterSide::otherFree(std::int64_t frameNumber, bool free) {
  if (!last_ || !struck_) return;
  if (!free) otherWasStunned_ = true;
  // The other side is free from the first frame it is free after the strike (at once for a
  // block held in defence).
  if (free && !otherFreeAt_ && (otherWasStunned_ || struck_)) otherFreeAt_ = frameNumber;
  if (!free) otherFreeAt_.reset();
  if (freeAt_ && otherFreeAt_ && !last_->advantage) last_->advantage = static_cast<int>(*otherFreeAt_ - *freeAt_);
}
