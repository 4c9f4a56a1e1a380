// A point in time as .NET's DateTime keeps it: 100-ns ticks since 0001-01-01 00:00 with a kind
// that says whether the ticks are UTC, local wall-clock time or unspecified. The save stores
// fighters' injury times this way, to the tick.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Wux {

enum class DateTimeKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

/// "Unspecified", "Utc" or "Local".
const char* dateTimeKindName(DateTimeKind kind);
/// The kind for one of the names above, or none.
std::optional<DateTimeKind> dateTimeKindFromName(std::string_view name);

/// Ticks and kind of a .NET DateTime. No time-zone arithmetic happens here: a Local value's ticks
/// already are the local wall-clock time, and whoever builds one (the game clock) applies the
/// offset.
struct DateTime {
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  /// Ticks of 1970-01-01 00:00.
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
  /// Ticks of 9999-12-31 23:59:59.9999999, the largest DateTime.
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

  int64_t ticks = 0;
  DateTimeKind kind = DateTimeKind::Unspecified;

  /// The 64-bit form of the binary format: ticks in the low 62 bits, the kind in the top two.
  uint64_t toBinaryRaw() const;
  /// Reads the 64-bit form. Kind bits 3 (.NET's local time in an ambiguous daylight-saving hour)
  /// are read as Local, as .NET does.
  static DateTime fromBinaryRaw(uint64_t raw);

  /// Seconds since 1970-01-01 00:00 in the value's own frame (no offset applied).
  double toUnixSeconds() const;
  /// The value for seconds since 1970-01-01 00:00, rounded to the tick and clamped to the
  /// DateTime range.
  static DateTime fromUnixSeconds(double seconds, DateTimeKind kind);

  std::chrono::system_clock::time_point toSystemClock() const;
  static DateTime fromSystemClock(std::chrono::system_clock::time_point t, DateTimeKind kind);

  /// The same kind, `minutes` later (earlier when negative), clamped to the DateTime range.
  DateTime plusMinutes(int64_t minutes) const;

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

}  // namespace Wux
