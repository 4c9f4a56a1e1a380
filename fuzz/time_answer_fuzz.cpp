// libFuzzer target for the world-time service's answer: the JSON body the service sends back and
// the ISO 8601 timestamp in its "datetime" member.
//
// The first input byte picks the form of the rest: even, the whole answer; odd, a timestamp
// alone, which is then also sent wrapped in an answer. Besides crashes, undefined behaviour and
// leaks, it stops on a broken invariant:
// - a refused answer or timestamp says why;
// - a time read is a UTC moment within the DateTime range, and written back as
//   "YYYY-MM-DDTHH:MM:SS.fffffffZ" it reads back to the same tick;
// - a timestamp reads the same alone and inside an answer.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/services/time_controller.h"
#include "platform/log.h"

namespace {

[[noreturn]] void broken(const char* invariant) {
  std::fprintf(stderr, "time_answer_fuzz: broken invariant: %s\n", invariant);
  std::abort();
}

using Wux::DateTime;

/// The moment as the service would write it in UTC, to the tick.
std::string iso(DateTime t) {
  using namespace std::chrono;
  constexpr std::int64_t kTicksPerDay = 86400 * DateTime::kTicksPerSecond;
  const std::int64_t day = t.ticks / kTicksPerDay;
  std::int64_t rest = t.ticks % kTicksPerDay;
  const year_month_day date{sys_days{days{day - DateTime::kUnixEpochTicks / kTicksPerDay}}};
  const std::int64_t seconds = rest / DateTime::kTicksPerSecond;
  rest %= DateTime::kTicksPerSecond;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%07lldZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60), static_cast<long long>(rest));
  return text;
}

void checkMoment(const DateTime& t) {
  if (t.kind != Wux::DateTimeKind::Utc) broken("a time read is UTC");
  if (t.ticks < 0 || t.ticks > DateTime::kMaxTicks) broken("a time read is within the DateTime range");
  std::string error;
  auto back = Wux::TimeController::parseTimestamp(iso(t), &error);
  if (!back || back->ticks != t.ticks) broken("a time read, written in UTC, reads back to the same tick");
}

void answer(std::string_view body) {
  std::optional<DateTime> utc;
  std::string error;
  if (!Wux::TimeController::parseAnswer(body, utc, error)) {
    if (error.empty()) broken("a refused answer says why");
    return;
  }
  if (utc) checkMoment(*utc);
}

void timestamp(const std::string& text) {
  std::string error;
  auto t = Wux::TimeController::parseTimestamp(text, &error);
  if (!t && error.empty()) broken("a refused timestamp says why");
  if (t) checkMoment(*t);

  const std::string body = nlohmann::json{{"datetime", text}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::optional<DateTime> utc;
  std::string why;
  const bool read = Wux::TimeController::parseAnswer(body, utc, why);
  if (text.empty()) {
    if (!read || utc) broken("an empty datetime leaves the device's time");
  } else if (read != t.has_value() || (t && (!utc || utc->ticks != t->ticks))) {
    // Text that is not UTF-8 is written with replacement characters, which no timestamp has.
    broken("a timestamp reads the same alone and inside an answer");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::setStderrLogEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1)
    timestamp(text);
  else
    answer(text);
  return 0;
}
