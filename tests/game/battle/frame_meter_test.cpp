// The frame meter's counting: wind-up, active and recovery frames, a combo's next step, and the
// frame advantage after a strike.
#include <gtest/gtest.h>

#include "game/battle/frame_meter.h"

namespace {

/// Feeds `n` frames of one state; the frame number goes on.
void feed(FrameMeterSide& m, std::int64_t& frame, int n, UNITSTATE s, bool checked = false, double start = 1) {
  for (int i = 0; i < n; ++i) m.frame(frame++, s, checked, start);
}

TEST(FrameMeter, CountsWindUpActiveAndRecoveryOfOneAttack) {
  FrameMeterSide m;
  std::int64_t f = 1;
  feed(m, f, 5, UNITSTATE::IDLE);
  feed(m, f, 9, UNITSTATE::PUNCH);
  feed(m, f, 1, UNITSTATE::PUNCH, true);
  feed(m, f, 12, UNITSTATE::PUNCH);
  ASSERT_TRUE(m.last());
  EXPECT_FALSE(m.last()->finished);
  feed(m, f, 1, UNITSTATE::IDLE);
  EXPECT_TRUE(m.last()->finished);
  EXPECT_EQ(m.last()->windup, 9);
  EXPECT_EQ(m.last()->active, 1);
  EXPECT_EQ(m.last()->recovery, 12);
  EXPECT_FALSE(m.last()->advantage) << "it struck nothing";
}

TEST(FrameMeter, ChecksOnSeveralFramesAreOneActiveSpanAndAComboStepStartsAfresh) {
  FrameMeterSide m;
  std::int64_t f = 1;
  feed(m, f, 4, UNITSTATE::JUMPKICK, false, 1);
  feed(m, f, 2, UNITSTATE::JUMPKICK, true, 1);
  feed(m, f, 2, UNITSTATE::JUMPKICK, false, 1);
  feed(m, f, 1, UNITSTATE::JUMPKICK, true, 1);
  feed(m, f, 3, UNITSTATE::JUMPKICK, false, 1);
  EXPECT_EQ(m.last()->windup, 4);
  EXPECT_EQ(m.last()->active, 5);
  EXPECT_EQ(m.last()->recovery, 3);
  // The next step of a chain keeps the state but starts at a new time.
  feed(m, f, 2, UNITSTATE::PUNCH, false, 2);
  EXPECT_EQ(m.last()->windup, 2);
  EXPECT_EQ(m.last()->active, 0);
}

TEST(FrameMeter, TheAdvantageIsTheFramesTheAttackerIsFreeBeforeTheOther) {
  struct Case {
    const char* name;
    int stunAfterRecovery;  // frames the victim stays stunned after the attacker is free
    int expected;
  };
  for (const Case& c : {Case{"a hit that leaves the victim stunned", 7, 7}, Case{"a block held in defence", -1, -13}}) {
    FrameMeterSide m;
    std::int64_t f = 1;
    feed(m, f, 6, UNITSTATE::KICK);
    m.frame(f, UNITSTATE::KICK, true, 1);
    m.struck();
    const bool blocked = c.stunAfterRecovery < 0;
    m.otherFree(f++, blocked);
    for (int i = 0; i < 12; ++i) {
      m.frame(f, UNITSTATE::KICK, false, 1);
      m.otherFree(f++, blocked);
    }
    for (int i = 0; i <= std::max(0, c.stunAfterRecovery); ++i) {
      m.frame(f, UNITSTATE::IDLE, false, 1);
      m.otherFree(f++, blocked || i == c.stunAfterRecovery);
    }
    ASSERT_TRUE(m.last()->advantage) << c.name;
    EXPECT_EQ(*m.last()->advantage, c.expected) << c.name;
  }
}

}  // namespace
