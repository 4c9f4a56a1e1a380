// The game's scenes played through as a new player would, headless, with a script of taps: the
// run's services start once whichever main screen comes first, and a player who follows a
// battle's NEXT into the level mode finds the way back to the fights.
#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>

#include "support/run_game.h"
#include "support/temp_env.h"

namespace qv::app {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Played {
  std::vector<nlohmann::json> trace;

  size_t count(const std::string& kind, const std::string& key, const std::string& value) const {
    return static_cast<size_t>(std::count_if(trace.begin(), trace.end(), [&](const nlohmann::json& j) {
      return j.value("kind", "") == kind && j.value(key, "") == value;
    }));
  }
  std::vector<std::string> scenes() const {
    std::vector<std::string> out;
    for (const auto& j : trace)
      if (j.value("kind", "") == "scene") out.push_back(j.value("name", ""));
    return out;
  }
  /// The warnings of the script: taps that found no button or a covered one, alerts not there.
  std::vector<std::string> missedSteps() const {
    std::vector<std::string> out;
    for (const auto& j : trace) {
      const std::string text = j.value("text", "");
      if (j.value("kind", "") == "log" && j.value("level", "") == "warning" &&
          (text.rfind("Script line", 0) == 0 || text.rfind("script line", 0) == 0))
        out.push_back(text);
    }
    return out;
  }
  size_t linesBetween(const std::string& kind, int after, int before) const {
    return static_cast<size_t>(std::count_if(trace.begin(), trace.end(), [&](const nlohmann::json& j) {
      const int frame = j.value("frame", 0);
      return j.value("kind", "") == kind && frame > after && frame < before;
    }));
  }
};

Played play(const std::string& script, std::vector<std::string> args) {
  test::TempDir data;
  const std::string file = data.path() + "/script.jsonl";
  std::ofstream(file) << script;
  args.insert(args.end(), {"--headless", "--trace", "--script", file, "--data-dir", data.path() + "/data"});
  return Played{test::runGameTrace(args)};
}

TEST(SceneFlow, TheRunsServicesStartOnceThroughBothMainScreensABattleAndALevel) {
  // FL-MainScreen, a battle, the older main screen, a level from its grid, and home to it again.
  const Played run = play(R"({"frame": 20, "kind": "tap", "object": "Fight"}
{"frame": 22, "kind": "ad", "action": "close"}
{"frame": 120, "kind": "scene", "name": "MainScreen"}
{"frame": 140, "kind": "tap", "object": "Play"}
{"frame": 142, "kind": "ad", "action": "close"}
{"frame": 180, "kind": "tap", "object": "Level1"}
{"frame": 220, "kind": "tap", "object": "Start"}
{"frame": 300, "kind": "tap", "object": "Pause"}
{"frame": 310, "kind": "tap", "object": "PauseOverlay/Home"}
)",
                       {"--frames", "360"});
  EXPECT_THAT(run.scenes(), ElementsAre("FL-MainScreen", "Game", "MainScreen", "Level1", "MainScreen"));
  EXPECT_THAT(run.missedSteps(), IsEmpty());
  // The analytics hub, the notifications (their channel and their clearing at start) and the
  // ads each started once in the run.
  EXPECT_EQ(run.count("log", "text", "In Awake"), 1u);
  EXPECT_EQ(run.count("notification", "action", "channel"), 1u);
  EXPECT_EQ(run.count("notification", "what", "all"), 1u);
  EXPECT_EQ(run.count("ad", "event", "initialize"), 1u);
}

int frameOf(const Played& run, const std::string& kind, const std::string& event) {
  for (const auto& j : run.trace)
    if (j.value("kind", "") == kind && j.value("event", "") == event) return j.value("frame", 0);
  return -1;
}

TEST(SceneFlow, ABattlesNextLeadsToALevelWhosePauseHoldsAndHomeLeadsBackToTheFights) {
  // A quick battle (five hit points a side, the bot fighting) to its result popup; the run
  // repeats exactly, so a second one can tap the popup's buttons once they are there.
  const std::vector<std::string> args{"--bot", "--setting", "game.test_build=true", "--setting",
                                      "ads.headless_fill=fail"};
  auto withFrames = [&](int frames) {
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--frames", std::to_string(frames)});
    return a;
  };
  const std::string fight = R"({"frame": 20, "kind": "tap", "object": "Fight"})" "\n";
  const Played battle = play(fight, withFrames(6000));
  const int buttons = frameOf(battle, "battle", "popup_buttons");
  ASSERT_GT(buttons, 0) << "the battle ends within the run";
  // A won battle unlocks the next opponent, with an alert in front of the popup.
  const bool unlocked = battle.count("alert", "message", "A new opponent has been unlocked!") > 0;

  // NEXT into the first level, a pause there, home to the level mode's screen, and home again
  // to train (a lost battle leaves the fighter injured, and an injured fighter may train).
  const int t = buttons + 10;
  std::string script = fight;
  auto at = [&](int frame, const std::string& rest) {
    script += R"({"frame": )" + std::to_string(frame) + ", " + rest + "}\n";
  };
  if (unlocked) at(t, R"("kind": "alert", "button": "OK")");
  at(t + 10, R"("kind": "tap", "object": "Next")");
  at(t + 130, R"("kind": "tap", "object": "Pause")");
  at(t + 430, R"("kind": "tap", "object": "Resume")");
  at(t + 630, R"("kind": "tap", "object": "Pause")");
  at(t + 640, R"("kind": "tap", "object": "Home")");
  at(t + 670, R"("kind": "tap", "object": "Home")");
  at(t + 710, R"("kind": "tap", "object": "Training")");
  const Played run = play(script, withFrames(t + 730));
  EXPECT_EQ(frameOf(run, "battle", "popup_buttons"), buttons) << "the second run repeats the first";
  std::vector<std::string> scenes = run.scenes();
  ASSERT_GE(scenes.size(), 5u);
  scenes.erase(scenes.begin() + 1, scenes.end() - 5);  // the rounds of the battle
  EXPECT_THAT(scenes, ElementsAre("FL-MainScreen", "Game", "Level1", "MainScreen", "FL-MainScreen", "Game"));
  EXPECT_THAT(run.missedSteps(), IsEmpty());
  // Paused, nothing of the fight moves; resumed, the bot fights on.
  EXPECT_EQ(run.linesBetween("combat", t + 130, t + 430), 0u);
  EXPECT_GT(run.linesBetween("combat", t + 430, t + 630), 0u);
  EXPECT_EQ(run.count("analytics", "name", "Game_Paused"), 2u);
}

}  // namespace
}  // namespace qv::app
