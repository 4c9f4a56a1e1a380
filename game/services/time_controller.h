// The game clock for injuries and revivals: the device's local time, corrected once per run by
// how far the device is off a world-time web service. Until the answer is in, and when the
// service cannot be reached or read, the game clock is the device clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ratio>
#include <string>
#include <string_view>

#include "game/state/date_time.h"
#include "platform/routine.h"

namespace qv {
struct HttpResponse;
}

namespace Wux {

/// A span of DateTime ticks (100 ns).
using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, Wux::DateTime::kTicksPerSecond>>;

/// The device's clock and time zone; tests put a fixed one in.
class DeviceClock {
 public:
  virtual ~DeviceClock() = default;
  /// The device's current time (kind Utc).
  virtual Wux::DateTime utcNow() const = 0;
  /// How far local time is ahead of UTC at the moment `utc`, daylight saving included.
  virtual std::chrono::seconds utcOffset(Wux::DateTime utc) const = 0;

  /// The device's local time now (kind Local).
  Wux::DateTime localNow() const { return toLocal(utcNow()); }
  /// A UTC moment as local wall-clock time (kind Local).
  Wux::DateTime toLocal(Wux::DateTime utc) const;
};

/// The machine's clock and time zone.
class SystemDeviceClock final : public DeviceClock {
 public:
  Wux::DateTime utcNow() const override;
  std::chrono::seconds utcOffset(Wux::DateTime utc) const override;
};

class TimeController {
 public:
  /// Receives the controller and the time it settled on (the server's, or the device's).
  using Callback = std::function<void(TimeController& sender, std::optional<Wux::DateTime> time)>;

  /// The setting with the world-time service's scheme and host.
  static constexpr const char* kBaseUrlSetting = "world_time.base_url";
  static constexpr const char* kDefaultBaseUrl = "https://worldtimeapi.org";
  static constexpr const char* kPath = "/api/timezone/ETC/UTC";

  TimeController();

  /// The process-wide controller, created (not loaded) on first use.
  static TimeController& instance();

  /// Device local time plus timeDiff once loaded; the device local time before.
  Wux::DateTime currTime() const;

  /// The request routine, to be started by its host (startRoutine). Once loaded it only calls
  /// `callback` with the stored time; otherwise it asks the service, waits without blocking the
  /// main thread, and settles on the server's time or the device's. Every outcome ends loaded.
  qv::Routine getServerTime(Callback callback = {});

  bool isDateLoaded() const { return _isDateLoaded; }
  /// The time taken from the service (or the device's on failure), local.
  Wux::DateTime today() const { return _today; }
  /// `today()` minus the device time when the answer was handled.
  TimeSpan timeDiff() const { return timeDiff_; }

  void setDeviceClock(std::shared_ptr<const DeviceClock> clock);
  const DeviceClock& deviceClock() const { return *deviceClock_; }

  /// The request's URL: the setting's base (default kDefaultBaseUrl) followed by kPath.
  static std::string requestUrl();

  /// Reads the service's answer, a JSON object with the time in its "datetime" member: true with
  /// the moment in `utc`, or with none when the answer has no datetime text (the device's time
  /// stands); false, with the reason in `error`, when the answer or its datetime is unreadable.
  static bool parseAnswer(std::string_view body, std::optional<Wux::DateTime>& utc, std::string& error);

  /// Reads an ISO 8601 timestamp, "2024-05-01T10:11:12.345678+02:00", as a UTC moment (kind
  /// Utc); fractions beyond the tick are cut off. A text without a zone is read as UTC, the zone
  /// the service is asked for. None, with the reason in `error`, for anything else.
  static std::optional<Wux::DateTime> parseTimestamp(std::string_view text, std::string* error = nullptr);

 private:
  void handleAnswer(const qv::HttpResponse& response, const Callback& callback);

  std::shared_ptr<const DeviceClock> deviceClock_;
  Wux::DateTime _today;
  bool _isDateLoaded = false;
  TimeSpan timeDiff_{0};
};

}  // namespace Wux
