// The main screen in the game program, headless: a notification tapped to start the game pays
// once in a run that returns to the main screen, and the run's services start once.
#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>

#include "platform/desktop/sqlite_store.h"
#include "support/run_game.h"
#include "support/temp_env.h"

namespace qv::app {
namespace {

size_t count(const std::vector<nlohmann::json>& trace, const std::string& kind, const std::string& key,
             const std::string& value) {
  return static_cast<size_t>(std::count_if(trace.begin(), trace.end(), [&](const nlohmann::json& j) {
    return j.value("kind", "") == kind && j.value(key, "") == value;
  }));
}

TEST(MainScreenRun, AComeBackNotificationFromAColdStartPaysOnceAcrossReturnsToTheMainScreen) {
  test::TempDir data;
  const std::string script = data.path() + "/home.jsonl";
  // Fight, pause once the round runs, home; fight again and home again.
  std::ofstream(script) << R"({"frame": 20, "kind": "tap", "object": "Fight"})" "\n"
                           R"({"frame": 300, "kind": "tap", "object": "Pause"})" "\n"
                           R"({"frame": 310, "kind": "tap", "object": "Home"})" "\n"
                           R"({"frame": 340, "kind": "tap", "object": "Fight"})" "\n"
                           R"({"frame": 620, "kind": "tap", "object": "Pause"})" "\n"
                           R"({"frame": 630, "kind": "tap", "object": "Home"})" "\n";
  std::string out;
  ASSERT_EQ(test::runGameCaptured({"--headless", "--trace", "--frames", "700", "--script", script, "--data-dir",
                                   data.path() + "/data", "--setting", "ads.headless_fill=fail",
                                   "--notification-intent", R"({"title": "Notification", "data": "1"})"},
                                  out),
            0);
  const auto trace = test::traceLines(out);
  EXPECT_EQ(count(trace, "scene", "name", "FL-MainScreen"), 3u);
  EXPECT_EQ(count(trace, "scene", "name", "Game"), 2u);
  EXPECT_EQ(count(trace, "analytics", "name", "NOTIF_1"), 1u);
  // The analytics hub woke once in the run.
  EXPECT_EQ(count(trace, "log", "text", "In Awake"), 1u);

  SqliteStore store(data.path() + "/data");
  EXPECT_EQ(store.getInt("_loser", 0), 200);
}

}  // namespace
}  // namespace qv::app
