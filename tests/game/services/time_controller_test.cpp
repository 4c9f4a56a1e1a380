#include "game/services/time_controller.h"

#include <gmock/gmock.h>

#include <atomic>
#include <optional>
#include <string>

#include "game/services/analytics_fixture.h"
#include "game/services/loopback_http.h"
#include "game/services/trace_capture.h"
#include "platform/log.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Wux::DateTime;
using Wux::DateTimeKind;
using Wux::TimeController;
using Wux::TimeSpan;

constexpr std::int64_t kHour = 3600 * DateTime::kTicksPerSecond;

DateTime utc(std::string_view iso) { return *TimeController::parseTimestamp(iso); }

/// A device clock that stands still until a test moves it; its zone is three hours east of UTC.
class FixedDeviceClock final : public Wux::DeviceClock {
 public:
  explicit FixedDeviceClock(DateTime utcNow) : now(utcNow) {}
  DateTime utcNow() const override { return now; }
  std::chrono::seconds utcOffset(DateTime) const override { return std::chrono::hours(3); }
  DateTime now;
};

struct Host : Component {};

class TimeControllerTest : public AnalyticsTest {
 protected:
  // The world-time answer is 10:00 UTC; the device runs two hours behind.
  static constexpr const char* kServerTime = "2024-05-01T10:00:00.250000+00:00";

  TimeControllerTest() : device(std::make_shared<FixedDeviceClock>(utc("2024-05-01T08:00:00Z"))) {
    installLoopbackHttp();
    TimeController::instance().setDeviceClock(device);
    host = &engine.createObject("Menu").addComponent<Host>();
  }

  /// Serves one answer at the service's path and counts the requests.
  void serve(int status, std::string body) {
    server.reset();
    server.emplace([this, status, body = std::move(body)](httplib::Server& s) {
      s.Get(TimeController::kPath, [this, status, body](const httplib::Request&, httplib::Response& r) {
        ++requests;
        r.status = status;
        r.set_content(body, "application/json");
      });
    });
    Settings::global().set(TimeController::kBaseUrlSetting, server->base());
  }

  /// Runs the routine to its end; the callback's time, if it was called.
  std::optional<DateTime> fetch() {
    std::optional<DateTime> got;
    bool called = false;
    host->startRoutine(TimeController::instance().getServerTime([&](TimeController&, std::optional<DateTime> t) {
      called = true;
      got = t;
    }));
    EXPECT_TRUE(pumpUntil([&] { return called; }, [this] { frames(1); }));
    return got;
  }

  DateTime deviceLocal() const { return device->localNow(); }
  TimeSpan diff() const { return TimeController::instance().timeDiff(); }

  std::shared_ptr<FixedDeviceClock> device;
  Host* host = nullptr;
  std::atomic<int> requests{0};  // before the server: its handlers count here
  std::optional<LoopbackServer> server;
  LogCapture logs;
};

TEST_F(TimeControllerTest, ServerTimeCorrectsTheClockByTheDevicesOffsetForTheRestOfTheRun) {
  const std::string body = std::string(R"({"abbreviation":"UTC","datetime":")") + kServerTime + R"(","utc_offset":"+00:00"})";
  serve(200, body);
  TimeController& tc = TimeController::instance();
  EXPECT_EQ(tc.currTime(), deviceLocal());  // before loading: the device clock

  std::optional<DateTime> got = fetch();

  const DateTime serverLocal = device->toLocal(utc(kServerTime));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, serverLocal);
  EXPECT_EQ(got->kind, DateTimeKind::Local);
  EXPECT_TRUE(tc.isDateLoaded());
  EXPECT_EQ(tc.today(), serverLocal);
  EXPECT_EQ(diff().count(), 2 * kHour + DateTime::kTicksPerSecond / 4);
  EXPECT_EQ(tc.currTime().ticks - deviceLocal().ticks, diff().count());
  EXPECT_TRUE(logs.has(LogLevel::Debug, "Time on the server is now: " + body));
  for (Client c : {Client::AppEvents, Client::EventAnalytics, Client::CrashAnalytics})
    EXPECT_THAT(events(c), ElementsAre("STE_Success"));

  // The device clock moves on (or is changed): the game clock follows with the same offset.
  device->now.ticks += kHour;
  EXPECT_EQ(tc.currTime().ticks, serverLocal.ticks + kHour);
}

TEST_F(TimeControllerTest, AnswersWithoutAUsableTimeFallBackToTheDeviceClock) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    const char* event;  // nullptr: none, the parse error goes to the debug log
  };
  const Case cases[] = {
      {"empty datetime", 200, R"({"datetime":""})", "SER-DT-NULL"},
      {"missing datetime", 200, R"({"error":"unknown location"})", "SER-DT-NULL"},
      {"datetime not text", 200, R"({"datetime":1714557600})", "SER-DT-NULL"},
      {"not an object", 200, R"(["2024-05-01T10:00:00+00:00"])", "SER-DT-NULL"},
      {"HTTP error with a JSON body", 503, R"({"error":"busy"})", "SER-DT-NULL"},
      {"not JSON", 200, "<html>time service</html>", nullptr},
      {"HTTP error page", 500, "Internal Server Error", nullptr},
      {"unreadable datetime", 200, R"({"datetime":"yesterday noon"})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Singleton<TimeController>::reset();  // a fresh run's controller
    TimeController::instance().setDeviceClock(device);
    recorder.clear();
    logs.clear();
    serve(c.status, c.body);

    std::optional<DateTime> got = fetch();

    EXPECT_EQ(got, deviceLocal());
    EXPECT_TRUE(TimeController::instance().isDateLoaded());
    EXPECT_EQ(diff().count(), 0);
    EXPECT_EQ(TimeController::instance().currTime(), deviceLocal());
    EXPECT_TRUE(logs.has(LogLevel::Debug, "Time on the server is now: " + c.body));
    for (Client client : {Client::AppEvents, Client::EventAnalytics, Client::CrashAnalytics}) {
      if (c.event) {
        EXPECT_THAT(events(client), ElementsAre(c.event));
      } else {
        EXPECT_THAT(events(client), IsEmpty());
      }
    }
    EXPECT_EQ(logs.hasContaining(LogLevel::Debug, "Server time: "), c.event == nullptr);
    EXPECT_EQ(requests, 1);
    requests = 0;
  }
}

TEST_F(TimeControllerTest, RefusedConnectionLogsTheMissingStatusAsZero) {
  RefusingPort port;
  Settings::global().set(TimeController::kBaseUrlSetting, port.base());

  std::optional<DateTime> got = fetch();

  EXPECT_EQ(got, deviceLocal());
  EXPECT_TRUE(TimeController::instance().isDateLoaded());
  EXPECT_EQ(diff().count(), 0);
  EXPECT_EQ(TimeController::instance().currTime(), deviceLocal());
  EXPECT_FALSE(logs.hasContaining(LogLevel::Debug, "Time on the server is now"));
  for (Client c : {Client::AppEvents, Client::EventAnalytics, Client::CrashAnalytics})
    EXPECT_THAT(events(c), ElementsAre("0"));
}

TEST_F(TimeControllerTest, ASecondCallMakesNoRequestAndOnlyAnswersWithTheStoredTime) {
  serve(200, std::string(R"({"datetime":")") + kServerTime + "\"}");
  fetch();
  TraceCapture trace;
  recorder.clear();

  // Answers while it starts: no frame, no request.
  std::optional<DateTime> got;
  int calls = 0;
  host->startRoutine(TimeController::instance().getServerTime([&](TimeController&, std::optional<DateTime> t) {
    ++calls;
    got = t;
  }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, TimeController::instance().today());
  host->startRoutine(TimeController::instance().getServerTime());  // without a callback
  frames(2);

  EXPECT_EQ(requests, 1);
  EXPECT_THAT(trace.lines("http"), IsEmpty());
  EXPECT_THAT(recorder.records(), IsEmpty());
}

TEST_F(TimeControllerTest, TheRequestGoesToTheConfiguredHostAndShowsInTheTrace) {
  serve(200, R"({"datetime":""})");
  Settings::global().set(TimeController::kBaseUrlSetting, server->base() + "/");
  TraceCapture trace;
  fetch();
  auto http = trace.lines("http");
  ASSERT_EQ(http.size(), 2u);
  EXPECT_EQ(http[0]["url"], server->base() + "/api/timezone/ETC/UTC");
  EXPECT_EQ(http[1]["status"], 200);
  auto analytics = trace.lines("analytics");
  ASSERT_EQ(analytics.size(), 1u);
  EXPECT_EQ(analytics[0]["name"], "SER-DT-NULL");
}

TEST(TimeControllerUrl, DefaultsToThePublicWorldTimeServiceOverHttps) {
  resetAllSingletons();
  EXPECT_EQ(TimeController::requestUrl(), "https://worldtimeapi.org/api/timezone/ETC/UTC");
  resetAllSingletons();
}

TEST(TimeControllerTimestamp, ReadsIsoTimestampsWithTheirOffset) {
  const DateTime tenUtc = DateTime::fromUnixSeconds(1714557600, DateTimeKind::Utc);  // 2024-05-01 10:00 UTC
  struct Case {
    const char* text;
    std::int64_t ticksAfterTenUtc;
  };
  for (const Case& c : {
           Case{"2024-05-01T10:00:00+00:00", 0},
           Case{"2024-05-01T10:00:00Z", 0},
           Case{"2024-05-01T10:00:00", 0},  // no zone: UTC
           Case{"2024-05-01T12:30:00+02:30", 0},
           Case{"2024-05-01T05:00:00-0500", 0},
           Case{"2024-05-01T11:00:00+01", 0},
           Case{"2024-05-01T10:00:00.123456+00:00", 1'234'560},
           Case{"2024-05-01T10:00:00.12345678Z", 1'234'567},  // cut off at the tick
           Case{"2024-05-01 10:00:01,5Z", 15'000'000},
       }) {
    auto t = TimeController::parseTimestamp(c.text);
    ASSERT_TRUE(t.has_value()) << c.text;
    EXPECT_EQ(t->ticks - tenUtc.ticks, c.ticksAfterTenUtc) << c.text;
    EXPECT_EQ(t->kind, DateTimeKind::Utc);
  }
  EXPECT_EQ(TimeController::parseTimestamp("2024-02-29T23:59:59Z"),
            DateTime::fromUnixSeconds(1709251199, DateTimeKind::Utc));  // a leap day
}

TEST(TimeControllerTimestamp, RefusesWhatIsNoTimestamp) {
  for (const char* text : {"", "yesterday", "2024-05-01", "2024-05-01T10:00", "2023-02-29T00:00:00Z",
                           "2024-13-01T00:00:00Z", "2024-05-01T24:00:00Z", "2024-05-01T10:00:60Z",
                           "2024-05-01T10:00:00.Z", "2024-05-01T10:00:00+2", "2024-05-01T10:00:00+24:00",
                           "2024-05-01T10:00:00Z trailing", "0000-01-01T00:00:00Z", "24-05-01T10:00:00Z"}) {
    std::string error;
    EXPECT_FALSE(TimeController::parseTimestamp(text, &error).has_value()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
}  // namespace qv::test
