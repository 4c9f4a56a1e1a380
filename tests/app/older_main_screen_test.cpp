// The older main screen end to end, headless, driven by a script of taps: the level grid, the
// power-up panel with its purchases, its warning and "Go Back", and the start of a level.
#include <gmock/gmock.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "support/run_game.h"
#include "support/temp_env.h"

namespace qv::app {
namespace {

TEST(OlderMainScreen, AScriptBuysPowerUpsGoesBackAndStartsALevel) {
  test::TempDir data;
  const std::string script = data.path() + "/older.jsonl";
  std::ofstream(script) << R"({"frame": 10, "kind": "tap", "object": "Play"}
{"frame": 50, "kind": "tap", "object": "Level2"}
{"frame": 55, "kind": "tap", "object": "Level1"}
{"frame": 90, "kind": "tap", "object": "DoublePunch"}
{"frame": 92, "kind": "tap", "object": "DoubleKick"}
{"frame": 94, "kind": "tap", "object": "Back"}
{"frame": 96, "kind": "alert", "button": "Go Back"}
{"frame": 140, "kind": "tap", "object": "Level1"}
{"frame": 180, "kind": "tap", "object": "DoublePunch"}
{"frame": 182, "kind": "tap", "object": "Start"}
)";
  std::string out;
  ASSERT_EQ(test::runGameCaptured({"--headless", "--scene", "MainScreen", "--trace", "--frames", "200", "--script",
                                   script, "--data-dir", data.path() + "/data"},
                                  out),
            0);
  std::vector<std::string> alerts, analytics, scenes, problems;
  for (const auto& j : test::traceLines(out)) {
    const std::string kind = j.value("kind", "");
    if (kind == "alert" && j.contains("message")) alerts.push_back(j.value("message", "") + " " + j["buttons"].dump());
    if (kind == "analytics" && !j.value("dropped", false)) analytics.push_back(j.value("name", ""));
    if (kind == "scene") scenes.push_back(j.value("name", ""));
    // What the main screen said (the level scene's own lines aside).
    if (kind == "log" && j.value("level", "") != "debug" && scenes.size() == 1) problems.push_back(j.value("text", ""));
  }
  // Level 2 is locked on a first start: its tap does nothing, and no tap missed its button.
  EXPECT_THAT(alerts, ::testing::ElementsAre("Going back will lost your purchased Double Kick/Double Punch Powers. "
                                             "Are you sure you want to go back?" R"( ["Go Back","Cancel"])"));
  // Choosing the level again cleared the first purchase, so double punch could be bought again.
  EXPECT_THAT(analytics, ::testing::IsSupersetOf({"2X_Punch", "2X_Kick", "2X_Punch"}));
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ(scenes.front(), "MainScreen");
  // The level scene when the build has it, else one error line saying so.
  if (scenes.back() != "Level1")
    EXPECT_THAT(problems, ::testing::ElementsAre("Scene Level1 couldn't be loaded: it is not registered"));
  else
    EXPECT_THAT(problems, ::testing::IsEmpty());
}

}  // namespace
}  // namespace qv::app
