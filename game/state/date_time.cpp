#include "game/state/date_time.h"

#include <algorithm>
#include <cmath>

namespace Wux {
namespace {

constexpr uint64_t kTicksMask = (uint64_t{1} << 62) - 1;
using Ticks = std::chrono::duration<int64_t, std::ratio<1, DateTime::kTicksPerSecond>>;

int64_t clampTicks(int64_t ticks) { return std::clamp<int64_t>(ticks, 0, DateTime::kMaxTicks); }

}  // namespace

const char* dateTimeKindName(DateTimeKind kind) {
  switch (kind) {
    case DateTimeKind::Utc: return "Utc";
    case DateTimeKind::Local: return "Local";
    case DateTimeKind::Unspecified: break;
  }
  return "Unspecified";
}

std::optional<DateTimeKind> dateTimeKindFromName(std::string_view name) {
  if (name == "Unspecified") return DateTimeKind::Unspecified;
  if (name == "Utc") return DateTimeKind::Utc;
  if (name == "Local") return DateTimeKind::Local;
  return std::nullopt;
}

uint64_t DateTime::toBinaryRaw() const {
  return (static_cast<uint64_t>(ticks) & kTicksMask) | (static_cast<uint64_t>(kind) << 62);
}

DateTime DateTime::fromBinaryRaw(uint64_t raw) {
  auto bits = static_cast<unsigned>(raw >> 62);
  DateTimeKind kind = bits == 0 ? DateTimeKind::Unspecified : bits == 1 ? DateTimeKind::Utc : DateTimeKind::Local;
  return DateTime{static_cast<int64_t>(raw & kTicksMask), kind};
}

double DateTime::toUnixSeconds() const {
  return static_cast<double>(ticks - kUnixEpochTicks) / static_cast<double>(kTicksPerSecond);
}

DateTime DateTime::fromUnixSeconds(double seconds, DateTimeKind kind) {
  constexpr double kMinSeconds = -static_cast<double>(kUnixEpochTicks) / kTicksPerSecond;
  constexpr double kMaxSeconds = static_cast<double>(kMaxTicks - kUnixEpochTicks) / kTicksPerSecond;
  if (std::isnan(seconds) || seconds <= kMinSeconds) return DateTime{0, kind};
  if (seconds >= kMaxSeconds) return DateTime{kMaxTicks, kind};
  auto offset = static_cast<int64_t>(std::llround(seconds * kTicksPerSecond));
  return DateTime{clampTicks(offset + kUnixEpochTicks), kind};
}

std::chrono::system_clock::time_point DateTime::toSystemClock() const {
  using Clock = std::chrono::system_clock;
  // The clock's nanoseconds reach the years 1678 to 2262 only; later or earlier values clamp.
  constexpr int64_t kLimit = std::chrono::duration_cast<Ticks>(Clock::duration::max()).count();
  int64_t offset = std::clamp<int64_t>(clampTicks(ticks) - kUnixEpochTicks, -kLimit, kLimit);
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(Ticks(offset)));
}

DateTime DateTime::fromSystemClock(std::chrono::system_clock::time_point t, DateTimeKind kind) {
  int64_t offset = std::chrono::floor<Ticks>(t.time_since_epoch()).count();
  return DateTime{clampTicks(offset + kUnixEpochTicks), kind};
}

DateTime DateTime::plusMinutes(int64_t minutes) const {
  // Bounding the minutes first keeps the sum inside int64 for any pair of valid values.
  constexpr int64_t kMaxMinutes = kMaxTicks / kTicksPerMinute + 1;
  minutes = std::clamp(minutes, -kMaxMinutes, kMaxMinutes);
  return DateTime{clampTicks(clampTicks(ticks) + minutes * kTicksPerMinute), kind};
}

}  // namespace Wux
