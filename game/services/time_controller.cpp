#include "game/services/time_controller.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <utility>

#include <nlohmann/json.hpp>

#include "game/services/analytics_manager.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/singleton.h"

namespace Wux {
namespace {

Wux::DateTime withTicks(std::int64_t ticks, Wux::DateTimeKind kind) {
  return Wux::DateTime{std::clamp<std::int64_t>(ticks, 0, Wux::DateTime::kMaxTicks), kind};
}

/// Reads exactly `count` digits at `pos`.
bool digits(std::string_view text, size_t& pos, size_t count, int& out) {
  if (pos + count > text.size()) return false;
  out = 0;
  for (size_t i = 0; i < count; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  pos += count;
  return true;
}

bool expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

std::optional<Wux::DateTime> fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Device clocks

Wux::DateTime DeviceClock::toLocal(Wux::DateTime utc) const {
  return withTicks(utc.ticks + utcOffset(utc).count() * Wux::DateTime::kTicksPerSecond, Wux::DateTimeKind::Local);
}

Wux::DateTime SystemDeviceClock::utcNow() const {
  return Wux::DateTime::fromSystemClock(std::chrono::system_clock::now(), Wux::DateTimeKind::Utc);
}

std::chrono::seconds SystemDeviceClock::utcOffset(Wux::DateTime utc) const {
  std::time_t t = std::chrono::system_clock::to_time_t(utc.toSystemClock());
  std::tm local{};
  if (!localtime_r(&t, &local)) return std::chrono::seconds(0);
  return std::chrono::seconds(local.tm_gmtoff);
}

// ---------------------------------------------------------------------------------------------
// The controller

TimeController::TimeController() : deviceClock_(std::make_shared<SystemDeviceClock>()) {}

TimeController& TimeController::instance() { return qv::Singleton<TimeController>::instance(); }

void TimeController::setDeviceClock(std::shared_ptr<const DeviceClock> clock) {
  deviceClock_ = clock ? std::move(clock) : std::make_shared<SystemDeviceClock>();
}

Wux::DateTime TimeController::currTime() const {
  Wux::DateTime device = deviceClock_->localNow();
  if (!_isDateLoaded) return device;
  return withTicks(device.ticks + timeDiff_.count(), Wux::DateTimeKind::Local);
}

std::string TimeController::requestUrl() {
  std::string base = qv::Settings::global().get(kBaseUrlSetting, kDefaultBaseUrl);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + kPath;
}

qv::Routine TimeController::getServerTime(Callback callback) {
  if (_isDateLoaded) {
    if (callback) callback(*this, _today);
    co_return;
  }
  std::shared_ptr<qv::HttpCall> call = qv::httpGet(requestUrl());
  // Named, not a temporary of the co_await: g++ 12 would destroy the lambda's copy of `call` twice.
  qv::WaitAwaiter answered = qv::waitUntil([call] { return call->finished(); });
  co_await answered;
  handleAnswer(call->response(), callback);
}  // the request is released here

void TimeController::handleAnswer(const qv::HttpResponse& response, const Callback& callback) {
  const Wux::DateTime device = deviceClock_->localNow();

  if (response.networkError) {
    if (callback) callback(*this, device);
    _today = device;
    timeDiff_ = TimeSpan(_today.ticks - device.ticks);
    _isDateLoaded = true;
    AnalyticsManager::instance().LogEvent(std::to_string(response.status));
    return;
  }

  qv::logDebug("Time on the server is now: " + response.body);
  std::optional<Wux::DateTime> utc;
  std::string error;
  if (!parseAnswer(response.body, utc, error)) {
    _today = device;
    qv::logDebug("Server time: " + error);
  } else if (utc) {
    _today = deviceClock_->toLocal(*utc);
    AnalyticsManager::instance().LogEvent("STE_Success");
  } else {
    _today = device;
    AnalyticsManager::instance().LogEvent("SER-DT-NULL");
  }
  _isDateLoaded = true;
  timeDiff_ = TimeSpan(_today.ticks - device.ticks);
  if (callback) callback(*this, _today);
}

bool TimeController::parseAnswer(std::string_view body, std::optional<Wux::DateTime>& utc, std::string& error) {
  utc.reset();
  // The answer is a flat object; deeper nesting is refused before anything recurses into it.
  constexpr int kMaxDepth = 8;
  qv::JsonFault fault;
  const std::optional<nlohmann::ordered_json> doc = qv::parseStrictJson(body, kMaxDepth, fault);
  if (!doc) {
    error = "the answer is not taken: " + fault.text();
    return false;
  }
  if (!doc->is_object()) return true;
  auto member = doc->find("datetime");
  if (member == doc->end() || !member->is_string() || member->get_ref<const std::string&>().empty()) return true;
  std::string reason;
  utc = parseTimestamp(member->get_ref<const std::string&>(), &reason);
  if (!utc) {
    error = "the server's datetime is unreadable: " + reason;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// ISO 8601

std::optional<Wux::DateTime> TimeController::parseTimestamp(std::string_view text, std::string* error) {
  using namespace std::chrono;
  size_t pos = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!digits(text, pos, 4, y) || !expect(text, pos, '-') || !digits(text, pos, 2, mo) || !expect(text, pos, '-') ||
      !digits(text, pos, 2, d))
    return fail(error, "no date YYYY-MM-DD");
  if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' '))
    return fail(error, "no time after the date");
  ++pos;
  if (!digits(text, pos, 2, h) || !expect(text, pos, ':') || !digits(text, pos, 2, mi) || !expect(text, pos, ':') ||
      !digits(text, pos, 2, s))
    return fail(error, "no time HH:MM:SS");
  year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (y < 1 || !date.ok()) return fail(error, "no such date");
  if (h > 23 || mi > 59 || s > 59) return fail(error, "no such time of day");

  std::int64_t fraction = 0;  // in ticks
  if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
    ++pos;
    size_t first = pos;
    std::int64_t scale = Wux::DateTime::kTicksPerSecond / 10;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
      fraction += (text[pos] - '0') * scale;
      scale /= 10;
      ++pos;
    }
    if (pos == first) return fail(error, "no digits after the decimal point");
  }

  int offsetMinutes = 0;
  if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
    ++pos;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    const int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    int oh = 0, om = 0;
    if (!digits(text, pos, 2, oh)) return fail(error, "no hours in the UTC offset");
    if (pos < text.size()) {
      expect(text, pos, ':');
      if (!digits(text, pos, 2, om)) return fail(error, "no minutes in the UTC offset");
    }
    if (oh > 23 || om > 59) return fail(error, "no such UTC offset");
    offsetMinutes = sign * (oh * 60 + om);
  }
  if (pos != text.size()) return fail(error, "unexpected text after the time");

  const std::int64_t days = sys_days(date).time_since_epoch().count();
  const std::int64_t seconds = days * 86400 + h * 3600 + mi * 60 + s - offsetMinutes * 60;
  const std::int64_t ticks = Wux::DateTime::kUnixEpochTicks + seconds * Wux::DateTime::kTicksPerSecond + fraction;
  if (ticks < 0 || ticks > Wux::DateTime::kMaxTicks) return fail(error, "outside the range of dates");
  return Wux::DateTime{ticks, Wux::DateTimeKind::Utc};
}

}  // namespace Wux
