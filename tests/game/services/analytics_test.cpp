#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "game/services/analytics_fixture.h"
#include "game/services/analytics_manager.h"
#include "game/services/loopback_http.h"
#include "game/services/trace_capture.h"
#include "platform/desktop/analytics_files.h"
#include "platform/log.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Wux::AnalyticsManager;
using Wux::facebookHandler;

constexpr AnalyticsRecorder::Client kAllClients[] = {AnalyticsRecorder::Client::AppEvents,
                                                     AnalyticsRecorder::Client::EventAnalytics,
                                                     AnalyticsRecorder::Client::CrashAnalytics};

std::vector<std::string> traceNames(const TraceCapture& trace) {
  std::vector<std::string> names;
  for (auto& line : trace.lines("analytics")) names.push_back(line["name"]);
  return names;
}

TEST_F(AnalyticsTest, EveryEventReachesAllThreeClientsAndTheTraceByItsName) {
  struct Case {
    const char* name;
    std::function<void(AnalyticsManager&)> send;
  };
  const Case cases[] = {
      {"P_Dead", [](AnalyticsManager& a) { a.LogEvent(AnalyticsManager::Player_Dead); }},
      {"P_Revive", [](AnalyticsManager& a) { a.LogEvent(AnalyticsManager::Player_Revive); }},
      {"P_WON", [](AnalyticsManager& a) { a.LogEvent(AnalyticsManager::Player_Won); }},
      {"NOTIF_2", [](AnalyticsManager& a) { a.LogEvent(std::string(AnalyticsManager::LOG_OPEN_NOTIF) + "2"); }},
      {"STE_Success", [](AnalyticsManager& a) { a.LogEvent("STE_Success"); }},
      {"Player_Won_Level_3", [](AnalyticsManager& a) { a.LogLevelCompleted(3); }},
      {"Player_Won_Level_12", [](AnalyticsManager& a) { a.LogLevelCompleted(12); }},
      {"Player_Lost_Level_3", [](AnalyticsManager& a) { a.LogPlayerLose(3); }},
      {"Player_Lost_Level_0", [](AnalyticsManager& a) { a.LogPlayerLose(0); }},
      {"Share_Btn", [](AnalyticsManager& a) { a.LogShareButtonClicked(); }},
      {"2X_Punch", [](AnalyticsManager& a) { a.LogDoublePunch(); }},
      {"2X_Kick", [](AnalyticsManager& a) { a.LogDoubleKick(); }},
      {"fb_mobile_rate", [](AnalyticsManager& a) { a.LogRateUs(); }},
      {"Game_Paused", [](AnalyticsManager& a) { a.LogPauseGame(); }},
      {"No_Ad_Available", [](AnalyticsManager& a) { a.LogNoAddAvailable(); }},
      {"Setting_Screen", [](AnalyticsManager& a) { a.LogSettingsShown(); }},
      {"Ad_Requested", [](AnalyticsManager& a) { a.LogAdRequested(); }},
      {"Ad_Shown", [](AnalyticsManager& a) { a.LogAdShown(); }},
      {"Ad_Shown_Rewarded", [](AnalyticsManager& a) { a.LogAdShownRewarded(); }},
      {"No_Ad_Available_Rewarded", [](AnalyticsManager& a) { a.LogAdNotShownRewarded(); }},
  };
  TraceCapture trace;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    c.send(AnalyticsManager::instance());
    expected.push_back(c.name);
  }
  facebookHandler::instance()->LogEvent("PROMO_Ad_arena");  // the cross promotion calls the hub itself
  expected.push_back("PROMO_Ad_arena");

  for (auto client : kAllClients) EXPECT_THAT(events(client), ElementsAreArray(expected));
  EXPECT_THAT(traceNames(trace), ElementsAreArray(expected));
  EXPECT_EQ(trace.lines("analytics")[0]["clients"],
            nlohmann::json::parse(R"(["app_events","event_analytics","crash_analytics"])"));
}

class AnalyticsBeforeTheCheckTest : public AnalyticsTest {
 protected:
  AnalyticsBeforeTheCheckTest() : AnalyticsTest(false) {}
};

TEST_F(AnalyticsBeforeTheCheckTest, TheEventClientGetsEventsOnlyOnceItsCheckPassed) {
  ASSERT_TRUE(recorder.dependencyCheckPending());
  EXPECT_FALSE(hub->isFirbaseReady());
  AnalyticsManager::instance().LogPauseGame();  // too early for the event client; not queued

  ASSERT_TRUE(recorder.completeDependencyCheck(DependencyStatus::Available));  // on a worker thread
  EXPECT_TRUE(hub->isFirbaseReady());
  EXPECT_EQ(recorder.count(Client::EventAnalytics, "default_app"), 1u);
  AnalyticsManager::instance().LogRateUs();

  EXPECT_THAT(events(Client::AppEvents), ElementsAre("Game_Paused", "fb_mobile_rate"));
  EXPECT_THAT(events(Client::CrashAnalytics), ElementsAre("Game_Paused", "fb_mobile_rate"));
  EXPECT_THAT(events(Client::EventAnalytics), ElementsAre("fb_mobile_rate"));
}

TEST_F(AnalyticsBeforeTheCheckTest, AFailedCheckKeepsTheEventClientOutAndIsReportedOnTheMainThread) {
  LogCapture logs;
  recorder.completeDependencyCheck(DependencyStatus::Available);
  engine.setApplicationPaused(true);
  engine.setApplicationPaused(false);  // back from the background: the check runs again, and fails
  recorder.completeDependencyCheck(DependencyStatus::UnavailableMissing);
  EXPECT_FALSE(hub->isFirbaseReady());
  EXPECT_EQ(logs.count(LogLevel::Error), 0u);  // the worker only wrote the flag
  frames(1);
  EXPECT_TRUE(logs.has(LogLevel::Error, "Could not resolve all Firebase dependencies: UnavailableMissing"));
  frames(1);
  EXPECT_EQ(logs.count(LogLevel::Error), 1u);

  AnalyticsManager::instance().LogDoubleKick();
  EXPECT_THAT(events(Client::EventAnalytics), IsEmpty());
  EXPECT_THAT(events(Client::AppEvents), ElementsAre("2X_Kick"));
}

TEST_F(AnalyticsBeforeTheCheckTest, CreationInitialisesTheAppClientAndEachResumeActivatesAndChecksAgain) {
  EXPECT_EQ(recorder.count(Client::AppEvents, "init"), 1u);
  EXPECT_EQ(recorder.count(Client::AppEvents, "activate"), 1u);
  EXPECT_EQ(facebookHandler::instance(), hub);

  engine.setApplicationPaused(true);  // nothing on the way out
  EXPECT_EQ(recorder.count(Client::AppEvents, "activate"), 1u);
  recorder.completeDependencyCheck(DependencyStatus::Available);
  engine.setApplicationPaused(false);
  ASSERT_TRUE(recorder.completeDependencyCheck(DependencyStatus::Available));  // a second check ran
  engine.setApplicationPaused(true);
  engine.setApplicationPaused(false);

  EXPECT_EQ(recorder.count(Client::AppEvents, "init"), 1u);
  EXPECT_EQ(recorder.count(Client::AppEvents, "activate"), 3u);
  EXPECT_TRUE(recorder.dependencyCheckPending());
}

TEST_F(AnalyticsTest, CreationSaysSoAndPublishesTheHub) {
  LogCapture logs;
  auto& second = engine.createObject("Other").addComponent<facebookHandler>();
  EXPECT_TRUE(logs.has(LogLevel::Debug, "In Awake"));
  EXPECT_EQ(facebookHandler::instance(), &second);
}

TEST_F(AnalyticsTest, EventsWithoutAHubAreDropped) {
  engine.destroy(hub->gameObject());
  frames(1);
  ASSERT_EQ(facebookHandler::instance(), nullptr);
  recorder.clear();
  TraceCapture trace;

  AnalyticsManager::instance().LogEvent(AnalyticsManager::Player_Dead);
  AnalyticsManager::instance().LogLevelCompleted(4);

  EXPECT_THAT(recorder.records(), IsEmpty());
  auto lines = trace.lines("analytics");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["name"], "Player_Won_Level_4");
  EXPECT_EQ(lines[1]["dropped"], true);
}

TEST_F(AnalyticsTest, TheCrashClientStartsWithTheOptionsAndWithoutAKeyStaysOff) {
  std::vector<std::string> starts;
  for (const auto& r : recorder.records()) {
    EXPECT_EQ(r.detail.find(kApiKey), std::string::npos);
    if (r.action == "start") starts.push_back(r.detail);
  }
  EXPECT_THAT(starts, ElementsAre("crash_reporting=on log=on level=0 messaging=on"));

  resetAllSingletons();  // a fresh process: its scene publishes a hub of its own
  AnalyticsRecorder& fresh = installHeadlessAnalytics();
  Settings::global().set(Wux::FlurryManager::kApiKeySetting, "");
  GameObject& noKey = engine.createObject("NoKey");
  noKey.addComponent<Wux::facebookHandler>();
  noKey.addComponent<Wux::FlurryManager>();
  frames(1);
  AnalyticsManager::instance().LogAdShown();
  EXPECT_EQ(fresh.count(Client::CrashAnalytics, "start"), 0u);
  EXPECT_THAT(fresh.events(Client::CrashAnalytics), IsEmpty());
  EXPECT_THAT(fresh.events(Client::AppEvents), ElementsAre("Ad_Shown"));
}

// The desktop's clients, end to end: the real dependency check on its worker, three files.
class AnalyticsDesktopTest : public EngineTest {
 protected:
  AnalyticsDesktopTest()
      : dir(std::filesystem::temp_directory_path() /
            ("qv-analytics-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(dir);
    installDesktopAnalytics(dir.string());
  }
  ~AnalyticsDesktopTest() override {
    resetAllSingletons();  // closes the files
    std::filesystem::remove_all(dir);
  }

  std::string read(const char* file) const {
    std::ifstream in(dir / file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path dir;
};

TEST_F(AnalyticsDesktopTest, EachClientWritesItsEventsToItsOwnFileAndTheKeyNowhere) {
  static constexpr const char* kKey = "QV9SECRETKEY01234567";
  Settings::global().set(Wux::FlurryManager::kApiKeySetting, kKey);
  LogCapture logs;
  TraceCapture trace;
  GameObject& services = engine.createObject("Services");
  auto& hub = services.addComponent<facebookHandler>();
  services.addComponent<Wux::FlurryManager>();
  frames(1);  // start hooks
  ASSERT_TRUE(pumpUntil([&] { return hub.isFirbaseReady(); }, [this] { frames(1); }));

  AnalyticsManager::instance().LogLevelCompleted(3);
  AnalyticsManager::instance().LogEvent(AnalyticsManager::Player_Won);

  for (const char* file : {"analytics_app_events.jsonl", "analytics_events.jsonl", "analytics_crash.jsonl"}) {
    SCOPED_TRACE(file);
    std::vector<std::string> names;
    std::istringstream lines(read(file));
    for (std::string line; std::getline(lines, line);) {
      auto j = nlohmann::json::parse(line);
      EXPECT_TRUE(j.contains("time"));
      if (j.contains("event")) names.push_back(j["event"]);
    }
    EXPECT_THAT(names, ElementsAre("Player_Won_Level_3", "P_WON"));
  }
  EXPECT_NE(read("analytics_app_events.jsonl").find("\"activated\":true"), std::string::npos);
  EXPECT_NE(read("analytics_crash.jsonl").find("\"started\":true"), std::string::npos);

  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find(kKey), std::string::npos) << entry.path();
  }
  for (const auto& line : logs.lines()) EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
  EXPECT_EQ(trace.text().find(kKey), std::string::npos);
}

}  // namespace
}  // namespace qv::test
