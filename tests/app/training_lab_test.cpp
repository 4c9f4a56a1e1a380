// The training lab end to end: the frame meter against a clip's timings, the dummy options, the
// lab never showing outside training, and its switch kept across runs.
#include <gmock/gmock.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/content_dir.h"
#include "support/run_game.h"
#include "support/temp_env.h"

namespace qv::app {
namespace {

using nlohmann::json;

std::string writeScript(const test::TempDir& dir, const std::string& name, const std::string& text) {
  const std::string path = dir.path() + "/" + name;
  std::ofstream(path) << text;
  return path;
}

size_t count(const std::vector<json>& trace, const std::string& kind, const std::string& event, const std::string& unit) {
  return std::count_if(trace.begin(), trace.end(), [&](const json& j) {
    return j.value("kind", "") == kind && j.value("event", "") == event && j.value("unit", "") == unit;
  });
}

bool warnedAbout(const std::vector<json>& trace, const std::string& object) {
  return std::any_of(trace.begin(), trace.end(), [&](const json& j) {
    return j.value("kind", "") == "log" && j.value("text", "").find("no active button named " + object) != std::string::npos;
  });
}

std::vector<std::string> training(const std::string& data, const std::string& script, int frames) {
  return {"--headless", "--scene", "Game", "--setting", "game.training=true", "--trace", "--frames",
          std::to_string(frames), "--script", script, "--data-dir", data};
}

TEST(TrainingLab, TheFrameMeterCountsAPunchAsItsClipTimesIt) {
  // The first punch of the first fighter plays "punch1": hit test and end at its events.
  std::ifstream in(qv::contentDir() + "/animation/clips/punch1.clip.json");
  const json clip = json::parse(in);
  double check = 0, ready = 0;
  for (const auto& e : clip["events"]) {
    if (e["function"] == "Check4Hit") check = e["t"].get<double>() * clip["length"].get<double>();
    if (e["function"] == "Ready") ready = e["t"].get<double>() * clip["length"].get<double>();
  }
  ASSERT_GT(check, 0);
  test::TempDir dir;
  // The fight starts at frame 181; the player punches the air where it stands.
  const auto trace = test::runGameTrace(training(dir.path() + "/data",
                                  writeScript(dir, "punch.jsonl", "{\"frame\": 200, \"kind\": \"key\", \"key\": \"Z\"}\n"),
                                  260));
  const auto line = std::find_if(trace.begin(), trace.end(), [](const json& j) {
    return j.value("kind", "") == "lab" && j.value("side", "") == "player";
  });
  ASSERT_NE(line, trace.end());
  const int windup = (*line)["windup"], active = (*line)["active"], recovery = (*line)["recovery"];
  // Frames of 1/60 s; the clip starts on the frame after the press is read, so one frame either way.
  EXPECT_NEAR(windup, check * 60, 1.0) << line->dump();
  EXPECT_EQ(active, 1) << line->dump();
  EXPECT_NEAR(windup + active + recovery, ready * 60, 1.0) << line->dump();
  EXPECT_FALSE(line->contains("advantage")) << "a punch into the air gains nothing";
}

TEST(TrainingLab, ADummyThatBlocksEverythingTakesNoHitFromNormalAttacks) {
  test::TempDir dir;
  // The bot fights; the dummy option goes AI → stand still → block all.
  const std::string script = writeScript(dir, "dummy.jsonl",
                                         "{\"frame\": 190, \"kind\": \"tap\", \"object\": \"Dummy\"}\n"
                                         "{\"frame\": 192, \"kind\": \"tap\", \"object\": \"Dummy\"}\n");
  auto args = training(dir.path() + "/a", script, 2400);
  args.insert(args.end(), {"--bot", "--setting", "lab.open=true"});
  const auto blocking = test::runGameTrace(args);
  EXPECT_EQ(count(blocking, "combat", "hit", "Enemy"), 0u);
  EXPECT_GE(count(blocking, "combat", "block", "Enemy"), 5u);
  EXPECT_EQ(count(blocking, "combat", "hit", "Player"), 0u) << "a blocking dummy does not attack";

  // Its own AI (the default) takes hits and strikes back.
  const auto fighting = test::runGameTrace({"--headless", "--scene", "Game", "--bot", "--setting", "game.training=true", "--setting",
                             "lab.open=true", "--trace", "--frames", "2400", "--data-dir", dir.path() + "/b"});
  EXPECT_GE(count(fighting, "combat", "hit", "Enemy"), 3u);
  EXPECT_GE(count(fighting, "combat", "hit", "Player"), 1u);
}

TEST(TrainingLab, NothingOfItShowsOutsideTrainingEvenWhenTheStoreSaysOpen) {
  test::TempDir dir;
  const std::string data = dir.path() + "/data";
  // Training: the pause overlay's Lab button opens the lab, and the store keeps it open.
  const std::string open = writeScript(dir, "open.jsonl",
                                       "{\"frame\": 200, \"kind\": \"tap\", \"object\": \"Pause\"}\n"
                                       "{\"frame\": 210, \"kind\": \"tap\", \"object\": \"Lab\"}\n"
                                       "{\"frame\": 220, \"kind\": \"tap\", \"object\": \"Resume\"}\n"
                                       "{\"frame\": 230, \"kind\": \"tap\", \"object\": \"HitVolumes\"}\n");
  const auto first = test::runGameTrace(training(data, open, 240));
  EXPECT_FALSE(warnedAbout(first, "Lab"));
  EXPECT_FALSE(warnedAbout(first, "HitVolumes"));

  // The next run finds it open at once.
  const std::string tapPanel = writeScript(dir, "panel.jsonl",
                                           "{\"frame\": 200, \"kind\": \"tap\", \"object\": \"HitVolumes\"}\n"
                                           "{\"frame\": 210, \"kind\": \"tap\", \"object\": \"Pause\"}\n"
                                           "{\"frame\": 220, \"kind\": \"tap\", \"object\": \"Lab\"}\n");
  const auto second = test::runGameTrace(training(data, tapPanel, 240));
  EXPECT_FALSE(warnedAbout(second, "HitVolumes"));

  // A real battle with the same store: no panel, no Lab button, no meter.
  const auto battle = test::runGameTrace({"--headless", "--scene", "Game", "--bot", "--trace", "--frames", "900", "--script", tapPanel,
                           "--setting", "lab.open=true", "--data-dir", data});
  EXPECT_TRUE(warnedAbout(battle, "HitVolumes"));
  EXPECT_TRUE(warnedAbout(battle, "Lab"));
  EXPECT_EQ(std::count_if(battle.begin(), battle.end(), [](const json& j) { return j.value("kind", "") == "lab"; }), 0);
}

}  // namespace
}  // namespace qv::app
