// A whole battle end to end in the scene "Game": the bot against the opponent's AI, headless.
#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "support/run_game.h"
#include "support/temp_env.h"

namespace qv::app {
namespace {

// Keeps the trace order, so the tests can compare whole sequences of event names. A line without
// the key reads as an empty string and is passed over instead of throwing.
std::vector<std::string> battleEvents(const std::vector<nlohmann::json>& trace) {
  std::vector<std::string> events;
  for (const auto& j : trace)
    if (j.value("kind", "") == "battle") events.push_back(j.value("event", ""));
  return events;
}

TEST(BattleScene, ABotBattleRunsItsRoundsToTheResultAndASeedRepeatsIt) {
  test::TempDir data;
  // The data folder must stay the last argument: the second run below copies this list and swaps
  // only its last element.
  const std::vector<std::string> args = {"--headless", "--scene",  "Game", "--bot", "--trace", "--frames", "9000",
                                         "--seed",     "3",        "--setting", "game.test_build=true", "--data-dir",
                                         data.path()};
  const auto trace = test::runGameTrace(args);
  const auto events = battleEvents(trace);
  // Fatal, because front(), [1] and back() below need a list that isn't empty.
  ASSERT_GE(events.size(), 6u);
  EXPECT_EQ(events.front(), "countdown");
  EXPECT_EQ(events[1], "fight");
  EXPECT_EQ(events.back(), "popup_buttons");
  const auto end = std::find_if(trace.begin(), trace.end(), [](const nlohmann::json& j) {
    return j.value("kind", "") == "battle" && j.value("event", "") == "battle_end";
  });
  ASSERT_NE(end, trace.end());
  const auto score = (*end)["score"];
  // One side has two wins and the other at most one. The scores are JSON arrays, so the order of
  // the two numbers counts.
  EXPECT_TRUE(score == nlohmann::json({2, 0}) || score == nlohmann::json({0, 2}) || score == nlohmann::json({2, 1}) ||
              score == nlohmann::json({1, 2}))
      << score;
  EXPECT_TRUE(end->contains("result"));
  // Every round is a fresh load of the scene.
  const auto loads = std::count_if(trace.begin(), trace.end(), [](const nlohmann::json& j) {
    return j.value("kind", "") == "scene" && j.value("name", "") == "Game";
  });
  // A battle that ends in round 3 must show three loads of "Game".
  EXPECT_EQ(loads, (*end)["round"].get<int>());
  // Each round's fighters are fresh: the first blow on each in a round finds it at full health
  // (five hit points in the test build).
  std::map<std::string, bool> hitThisRound;
  for (const auto& j : trace) {
    if (j.value("kind", "") == "scene") hitThisRound.clear();
    if (j.value("kind", "") != "combat" || j.value("event", "") != "hit") continue;
    const std::string unit = j.value("unit", "");
    // The map gives false for a unit not seen since the last scene line, so just the first hit on
    // it in a round is checked.
    if (hitThisRound[unit]) continue;
    hitThisRound[unit] = true;
    // The trace holds the health after the blow: damage 2 must leave 3, and damage 7 leaves 0, not
    // -2.
    EXPECT_EQ(j["hp"].get<int>(), std::max(0, 5 - j["damage"].get<int>())) << j.dump();
  }

  test::TempDir again;
  // The second run gets an empty folder, so nothing the first one saved can change it.
  std::vector<std::string> same = args;
  same.back() = again.path();
  EXPECT_EQ(battleEvents(test::runGameTrace(same)), events);
}

TEST(BattleScene, ThePauseButtonFreezesTheFightAndResumeGoesOn) {
  test::TempDir data;
  const std::string script = data.path() + "/pause.jsonl";
  // The unnamed stream is closed at the end of this statement, so the script is whole on disk
  // before the game reads it.
  std::ofstream(script) << "{\"frame\": 300, \"kind\": \"tap\", \"object\": \"Pause\"}\n"
                           "{\"frame\": 600, \"kind\": \"tap\", \"object\": \"Resume\"}\n";
  const auto trace = test::runGameTrace({"--headless", "--scene", "Game", "--bot", "--trace", "--frames", "900", "--script", script,
                          "--data-dir", data.path() + "/data"});
  int before = 0, during = 0, after = 0;
  for (const auto& j : trace) {
    EXPECT_NE(j.value("level", ""), "warning") << j.dump();  // both buttons were there to tap
    if (j.value("kind", "") != "combat") continue;
    // Both tap frames count as paused: 299 is before, 300 to 600 during, and 601 after.
    const int frame = j["frame"].get<int>();
    (frame < 300 ? before : frame <= 600 ? during : after)++;
  }
  EXPECT_GT(before, 0);
  EXPECT_EQ(during, 0);  // nothing moves while paused
  EXPECT_GT(after, 0);
}

// The phone's profile: the bot wins a battle on the on-screen controls alone, and keys held
// all the while change nothing, where on the desktop they join in.
TEST(BattleScene, ThePhoneProfilePlaysABattleWithTouchAlone) {
  test::TempDir dir;
  const std::string keys = dir.path() + "/keys.jsonl";
  // Neither key has a release line, so both stay down from frame 1.
  std::ofstream(keys) << "{\"frame\": 1, \"kind\": \"key\", \"key\": \"Left\", \"action\": \"press\"}\n"
                         "{\"frame\": 1, \"kind\": \"key\", \"key\": \"C\", \"action\": \"press\"}\n";
  // Each of the four runs has its own data folder, such as "phone" and "phone-keys", so no save
  // passes between them. Log lines above debug are kept so that the phone run can be checked for
  // having none.
  auto fight = [&](const std::string& profile, bool holdKeys) {
    std::vector<std::string> args = {"--headless", "--scene", "Game", "--bot", "--trace", "--frames", "4000",
                                     "--setting", "game.test_build=true", "--setting", "input.profile=" + profile,
                                     "--data-dir", dir.path() + "/" + profile + (holdKeys ? "-keys" : "")};
    if (holdKeys) args.insert(args.end(), {"--script", keys});
    std::vector<nlohmann::json> lines;
    for (auto& j : test::runGameTrace(args))
      if (j.value("kind", "") == "combat" || j.value("kind", "") == "battle" ||
          (j.value("kind", "") == "log" && j.value("level", "") != "debug"))
        lines.push_back(std::move(j));
    return lines;
  };
  const auto phone = fight("phone", false);
  int landed = 0;
  for (const auto& j : phone) {
    EXPECT_NE(j.value("kind", ""), "log") << j.dump();
    if (j.value("event", "") == "hit" && j.value("by", "") == "Player") ++landed;
  }
  EXPECT_GE(landed, 2) << "the player's blows land";
  const auto end = std::find_if(phone.begin(), phone.end(),
                                [](const nlohmann::json& j) { return j.value("event", "") == "battle_end"; });
  ASSERT_NE(end, phone.end());
  // Whole JSON lines are compared, frame numbers and damage included, so even a blow landing one
  // frame later would fail.
  EXPECT_EQ(fight("phone", true), phone) << "a key reached the fight";
  // The control for the check above: it shows that the same script does change a fight when keys
  // are listened to.
  EXPECT_NE(fight("desktop", true), fight("desktop", false)) << "the desktop's bridge should take the keys";
}

}  // namespace
}  // namespace qv::app
