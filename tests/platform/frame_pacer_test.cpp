// The window's own frame pacing, on a clock of the test's.
#include <gtest/gtest.h>

#include "platform/desktop/frame_pacer.h"

namespace qv {
namespace {

using std::chrono::milliseconds;
using std::chrono::microseconds;
using Time = FramePacer::Clock::time_point;

long long us(FramePacer::Clock::duration d) { return std::chrono::duration_cast<microseconds>(d).count(); }

TEST(FramePacer, DeadlinesStayOnePeriodApartWhateverEachFrameTakes) {
  FramePacer pacer(50);  // 20 ms a frame
  Time t{};
  EXPECT_EQ(us(pacer.wait(t)), 0);  // the first frame shows at once
  // Frames that take 3, 12 and 19 ms wait for the rest of their 20 ms: no drift.
  t += milliseconds(3);
  EXPECT_EQ(us(pacer.wait(t)), 17000);
  t += microseconds(17000) + milliseconds(12);
  EXPECT_EQ(us(pacer.wait(t)), 8000);
  t += microseconds(8000) + milliseconds(19);
  EXPECT_EQ(us(pacer.wait(t)), 1000);
  t += microseconds(1000);  // now at 60 ms: three periods after the start
  EXPECT_EQ(t.time_since_epoch(), milliseconds(60));
}

TEST(FramePacer, ALateFrameWaitsForNothingAndAStallStartsTheScheduleAgain) {
  FramePacer pacer(50);
  Time t{};
  pacer.wait(t);
  t += milliseconds(25);  // 5 ms late: shown now, the next deadline keeps the beat (40 ms)
  EXPECT_EQ(us(pacer.wait(t)), 0);
  t += milliseconds(5);
  EXPECT_EQ(us(pacer.wait(t)), 10000);
  t += milliseconds(500);  // a stall: no burst of catching up afterwards
  EXPECT_EQ(us(pacer.wait(t)), 0);
  t += milliseconds(1);
  EXPECT_EQ(us(pacer.wait(t)), 19000);
}

TEST(FramePacer, NoCapPacesNothing) {
  FramePacer pacer(0);
  EXPECT_FALSE(pacer.active());
  EXPECT_EQ(us(pacer.wait(Time{})), 0);
  EXPECT_EQ(us(pacer.wait(Time{} + milliseconds(1))), 0);
}

}  // namespace
}  // namespace qv
