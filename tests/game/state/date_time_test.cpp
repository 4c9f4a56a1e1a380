#include "game/state/date_time.h"

#include <gtest/gtest.h>

#include <chrono>

namespace Wux {
namespace {

TEST(DateTime, KnowsTheUnixEpochInTicks) {
  DateTime epoch = DateTime::fromUnixSeconds(0, DateTimeKind::Utc);
  EXPECT_EQ(epoch.ticks, 621'355'968'000'000'000);
  EXPECT_EQ(epoch.kind, DateTimeKind::Utc);
  EXPECT_EQ(epoch.toUnixSeconds(), 0.0);
}

TEST(DateTime, ConvertsUnixSecondsBothWays) {
  // 2024-05-01 12:00:00 is 638501616000000000 ticks in .NET.
  DateTime t = DateTime::fromUnixSeconds(1714564800.0, DateTimeKind::Local);
  EXPECT_EQ(t.ticks, 638'501'616'000'000'000);
  EXPECT_EQ(t.toUnixSeconds(), 1714564800.0);
  EXPECT_EQ(DateTime::fromUnixSeconds(1.5, DateTimeKind::Utc).ticks - DateTime::kUnixEpochTicks, 15'000'000);
}

TEST(DateTime, ConvertsTheSystemClockToTheTick) {
  using namespace std::chrono;
  system_clock::time_point t{duration_cast<system_clock::duration>(nanoseconds(1'714'564'800'123'456'700))};
  DateTime d = DateTime::fromSystemClock(t, DateTimeKind::Utc);
  EXPECT_EQ(d.ticks, 638'501'616'001'234'567);
  EXPECT_EQ(d.toSystemClock(), t);
}

TEST(DateTime, ClampsToTheDateTimeRange) {
  EXPECT_EQ(DateTime::fromUnixSeconds(-1e18, DateTimeKind::Utc).ticks, 0);
  EXPECT_EQ(DateTime::fromUnixSeconds(1e18, DateTimeKind::Utc).ticks, DateTime::kMaxTicks);
  EXPECT_EQ((DateTime{10, DateTimeKind::Utc}.plusMinutes(-1).ticks), 0);
  EXPECT_EQ((DateTime{DateTime::kMaxTicks, DateTimeKind::Utc}.plusMinutes(1).ticks), DateTime::kMaxTicks);
  EXPECT_EQ((DateTime{5, DateTimeKind::Utc}.plusMinutes(INT64_MAX).ticks), DateTime::kMaxTicks);
}

TEST(DateTime, AddsMinutesAndKeepsTheKind) {
  DateTime t{638'501'616'000'000'000, DateTimeKind::Local};
  DateTime earlier = t.plusMinutes(-181);
  EXPECT_EQ(t.ticks - earlier.ticks, 181 * DateTime::kTicksPerMinute);
  EXPECT_EQ(earlier.kind, DateTimeKind::Local);
}

TEST(DateTime, PacksTheKindIntoTheTopTwoBits) {
  DateTime t{638'501'616'012'345'678, DateTimeKind::Local};
  EXPECT_EQ(t.toBinaryRaw(), 0x8000000000000000ull | 638'501'616'012'345'678ull);
  EXPECT_EQ(DateTime::fromBinaryRaw(t.toBinaryRaw()), t);
  EXPECT_EQ(DateTime::fromBinaryRaw(0x4000000000000005ull), (DateTime{5, DateTimeKind::Utc}));
  EXPECT_EQ(DateTime::fromBinaryRaw(5), (DateTime{5, DateTimeKind::Unspecified}));
  // Kind bits 3 mark .NET's local time in an ambiguous daylight-saving hour: still Local.
  EXPECT_EQ(DateTime::fromBinaryRaw(0xC000000000000005ull), (DateTime{5, DateTimeKind::Local}));
}

TEST(DateTime, NamesItsKinds) {
  for (DateTimeKind k : {DateTimeKind::Unspecified, DateTimeKind::Utc, DateTimeKind::Local})
    EXPECT_EQ(dateTimeKindFromName(dateTimeKindName(k)), k);
  EXPECT_EQ(dateTimeKindFromName("local"), std::nullopt);
}

}  // namespace
}  // namespace Wux
