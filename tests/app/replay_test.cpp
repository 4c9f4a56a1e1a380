// Replays: a recorded run or battle played back gives the same trace; a damaged file plays nothing.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/battle_recordings.h"
#include "app/replay_file.h"
#include "support/log_capture.h"
#include "support/run_game.h"
#include "support/temp_env.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Uses EXPECT because ASSERT can't be used in a function that returns a value. After a wrong exit
// code the test goes on with whatever lines came out.
std::vector<json> run(const std::vector<std::string>& args, int expected = 0) {
  std::string out;
  EXPECT_EQ(test::runGameCaptured(args, out), expected);
  return test::traceLines(out);
}

/// The trace of the play: the script's own warnings are about the script, not the game.
std::vector<json> play(std::vector<json> trace) {
  // Works on its own copy of the trace. It is needed for recorded runs driven by a script, since
  // their replay is given no script and so has no such lines to match.
  std::erase_if(trace, [](const json& j) {
    return j.value("kind", "") == "log" && j.value("text", "").starts_with("Script line");
  });
  return trace;
}

// An empty event counts every line of the kind, which suits kinds such as "scene" that are counted
// without one.
size_t countOf(const std::vector<json>& trace, const std::string& kind, const std::string& event = "") {
  return std::count_if(trace.begin(), trace.end(), [&](const json& j) {
    return j.value("kind", "") == kind && (event.empty() || j.value("event", "") == event);
  });
}

// A file that can't be opened gives an empty string, so the substring checks on the result fail
// rather than pass.
std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The replay is given no scene, seed, setting, frame count or bot, so all of these have to come
// from the file for the traces to match.
TEST(Replay, ARecordedBotBattlePlaysBackWithoutTheBotToTheSameTrace) {
  test::TempDir dir;
  const std::string file = dir.path() + "/bot.jsonl";
  const auto recorded = run({"--headless", "--scene", "Game", "--bot", "--trace", "--frames", "4000", "--seed", "3",
                             "--setting", "game.test_build=true", "--data-dir", dir.path() + "/a", "--record", file});
  // Makes sure there was a real fight to compare: two nearly empty traces would also be equal.
  ASSERT_GE(countOf(recorded, "combat", "hit"), 3u);
  ASSERT_EQ(countOf(recorded, "battle", "battle_end"), 1u);
  // The bot is not in the replay: its presses are.
  const auto replayed = run({"--headless", "--replay", file, "--trace", "--data-dir", dir.path() + "/b"});
  EXPECT_EQ(replayed, recorded);
  // The replay kept its play away from the data folder it was given.
  EXPECT_FALSE(fs::exists(dir.path() + "/b/prefs.db")) << "a replay must not touch the player's save";
}

TEST(Replay, ARecordingWithPausesKeysAndRoundReloadsPlaysBackTheSame) {
  test::TempDir dir;
  const std::string script = dir.path() + "/input.jsonl";
  // The input covers the awkward moments: a key pressed while the game's own pause is on (230,
  // between the taps at 200 and 260), a pause and resume of the program itself, a key held for 20
  // frames by separate press and release lines, a pad button, and a stick moved and then put back
  // to the centre.
  std::ofstream(script) << "{\"frame\": 200, \"kind\": \"tap\", \"object\": \"Pause\"}\n"
                           "{\"frame\": 230, \"kind\": \"key\", \"key\": \"Z\"}\n"
                           "{\"frame\": 260, \"kind\": \"tap\", \"object\": \"Resume\"}\n"
                           "{\"frame\": 320, \"kind\": \"pause\"}\n"
                           "{\"frame\": 340, \"kind\": \"resume\"}\n"
                           "{\"frame\": 360, \"kind\": \"key\", \"key\": \"C\", \"action\": \"press\"}\n"
                           "{\"frame\": 380, \"kind\": \"key\", \"key\": \"C\", \"action\": \"release\"}\n"
                           "{\"frame\": 400, \"kind\": \"joypad\", \"button\": 2}\n"
                           "{\"frame\": 420, \"kind\": \"stick\", \"x\": -1, \"y\": 0}\n"
                           "{\"frame\": 450, \"kind\": \"stick\", \"x\": 0, \"y\": 0}\n";
  const std::string file = dir.path() + "/run.jsonl";
  // The script's warnings are dropped from the recorded side only, because the replay runs without
  // the script.
  const auto recorded = play(run({"--headless", "--scene", "Game", "--bot", "--trace", "--frames", "3000", "--seed", "5",
                                  "--setting", "game.test_build=true", "--script", script, "--data-dir",
                                  dir.path() + "/a", "--record", file}));
  ASSERT_GE(countOf(recorded, "scene"), 2u) << "the run should reload the battle for a round";
  const std::string text = readAll(file);
  // These look for the compact form without spaces that the recorder writes. The script has no
  // pointer line, so the second check shows that presses on the screen are stored as pointer input
  // and not by the name of the object.
  EXPECT_THAT(text, testing::HasSubstr("\"kind\":\"pause\""));
  EXPECT_THAT(text, testing::HasSubstr("\"kind\":\"pointer\""));
  EXPECT_THAT(text, testing::HasSubstr("\"key\":\"C\",\"action\":\"release\""));
  const auto replayed = run({"--headless", "--replay", file, "--trace", "--data-dir", dir.path() + "/b"});
  EXPECT_EQ(replayed, recorded);
}

// Here the recording comes from the setting replay.battles and not from --record, so the file must
// begin and end with the battle while the run goes on around it.
TEST(Replay, ABattleThatBeganMidRunIsRecordedOnItsOwnAndReplaysFromItsFrame) {
  test::TempDir dir;
  const std::string script = dir.path() + "/input.jsonl";
  std::ofstream(script) << "{\"frame\": 47, \"kind\": \"scene\", \"name\": \"Game\"}\n"
                           "{\"frame\": 3500, \"kind\": \"scene\", \"name\": \"Sandbox\"}\n";
  const std::string data = dir.path() + "/data";
  const auto recorded = run({"--headless", "--scene", "Sandbox", "--bot", "--trace", "--frames", "3600", "--setting",
                             "game.test_build=true", "--setting", "replay.battles=on", "--script", script, "--data-dir",
                             data});
  const auto files = BattleRecordings::listReplays(data + "/replays");
  // Fatal, because files[0] is read next.
  ASSERT_EQ(files.size(), 1u);
  Replay replay;
  std::string error;
  ASSERT_TRUE(readReplay(files[0], replay, error)) << error;
  // The script asks for the scene on frame 47, so the first frame the battle plays is 48. The last
  // is 3500, the frame whose script line leaves it.
  EXPECT_EQ(replay.header.firstFrame, 48);
  EXPECT_EQ(replay.lastFrame, 3500);

  // The battle's part of the run: from its scene load to the load that left it.
  std::vector<json> battle;
  // Starts at 47, one before the header's first frame, because the line for the scene load carries
  // that number. Both ends are included.
  for (const auto& j : recorded)
    if (j["frame"].get<std::int64_t>() >= 47 && j["frame"].get<std::int64_t>() <= 3500) battle.push_back(j);
  ASSERT_GE(countOf(battle, "combat", "hit"), 3u);
  // The frame numbers are part of the lines compared, so the replay has to count on from the
  // recorded frame and not from 1.
  EXPECT_EQ(run({"--headless", "--replay", files[0], "--trace"}), battle);
}

TEST(Replay, ABattleReachedThroughTheMainScreenReplaysItsAdsAndTheSameTrace) {
  // On the main screen the ads start and the rewarded video is watched; Fight shows the static
  // interstitial over the battle's start; the free one shows between rounds. Loads are filled by
  // chance from the game's generator, so every answer also moves the fighters' draws on.
  test::TempDir dir;
  const std::string script = dir.path() + "/input.jsonl";
  {
    // The block closes the stream, which writes the script out before the game opens it.
    std::ofstream s(script);
    // The order of the three lines on frame 30 matters: the video closes, its alert is answered,
    // and Fight is tapped. Spreading them over later frames would give the next video's load time
    // to finish on the main screen, and the header would then have no load under way to carry into
    // the battle.
    s << "{\"frame\": 10, \"kind\": \"tap\", \"object\": \"Video\"}\n"
         "{\"frame\": 12, \"kind\": \"ad\", \"action\": \"finish\"}\n"
         "{\"frame\": 30, \"kind\": \"ad\", \"action\": \"close\"}\n"
         "{\"frame\": 30, \"kind\": \"alert\", \"button\": \"OK\"}\n"
         "{\"frame\": 30, \"kind\": \"tap\", \"object\": \"Fight\"}\n"
         "{\"frame\": 120, \"kind\": \"ad\", \"action\": \"close\"}\n";
    // It isn't known beforehand when a round ends and an interstitial opens, so a close is sent
    // every 60 frames, from 300 to 3960. An ad that opens in that span waits at most 60 frames for
    // one.
    for (int frame = 300; frame < 4000; frame += 60) s << "{\"frame\": " << frame << ", \"kind\": \"ad\", \"action\": \"close\"}\n";
  }
  const std::string data = dir.path() + "/data";
  const auto recorded = run({"--headless", "--scene", "FL-MainScreen", "--bot", "--trace", "--frames", "4000", "--seed",
                             "5", "--setting", "game.test_build=true", "--setting", "replay.battles=on", "--setting",
                             "ads.headless_fill=chance", "--setting", "ads.fill_rate=0.7", "--script", script,
                             "--data-dir", data});
  const auto files = BattleRecordings::listReplays(data + "/replays");
  ASSERT_EQ(files.size(), 1u);
  Replay replay;
  std::string error;
  ASSERT_TRUE(readReplay(files[0], replay, error)) << error;
  // Fatal, because the next line reads through this optional value.
  ASSERT_TRUE(replay.header.adServices);
  EXPECT_TRUE(replay.header.adServices->started);
  EXPECT_TRUE(replay.header.roster);
  const std::string text = readAll(files[0]);
  // The video closed as Fight was tapped: its next load is on its way as the battle begins, and
  // answered in it.
  EXPECT_THAT(text, testing::HasSubstr("\"role\":\"rewarded\",\"id\":2,\"state\":\"loading\""));
  EXPECT_THAT(text, testing::HasSubstr("\"ad\":2,"));
  EXPECT_THAT(text, testing::HasSubstr("\"stage\":\"services\""));

  // What is about the script (its line numbers) or only logs (the analytics hub, which the
  // replay does not start) is left out; the battle runs from its scene load.
  auto battlePart = [](std::vector<json> trace, std::int64_t from) {
    // Finds the scene line on the given frame. Everything before it is cut, even lines of the same
    // frame, since they belong to the screen that was left. If there were no such line the result
    // would be empty, which the count checks on the recorded battle would catch.
    auto start = std::find_if(trace.begin(), trace.end(), [&](const json& j) {
      return j["frame"].get<std::int64_t>() == from && j.value("kind", "") == "scene";
    });
    trace.erase(trace.begin(), start);
    // The text is searched for without its first letter so that both "Script line" and "script
    // line" match.
    std::erase_if(trace, [&](const json& j) {
      return j.value("kind", "") == "analytics" ||
             (j.value("kind", "") == "log" && j.value("text", "").find("cript line") != std::string::npos);
    });
    return trace;
  };
  // The load is traced one frame before the first recorded one, as with 47 and 48 in the test
  // above.
  const std::int64_t from = replay.header.firstFrame - 1;
  const auto battle = battlePart(recorded, from);
  // The battle's own seed is fresh, so how it goes varies; the free interstitial was loaded as
  // it began, so the first round's end shows it.
  ASSERT_GE(countOf(battle, "ad", "show"), 1u) << "an interstitial should show between rounds";
  // With a fill rate of 0.7 a load may go either way, so either answer will do.
  ASSERT_GE(countOf(battle, "ad", "failed") + countOf(battle, "ad", "loaded"), 1u);
  ASSERT_EQ(countOf(battle, "battle", "battle_end"), 1u);
  // Counted over the whole run, because the rewarded video is watched before the battle begins.
  ASSERT_GE(countOf(recorded, "ad", "reward"), 1u);
  // The battle's file ends with the run.
  EXPECT_EQ(battlePart(run({"--headless", "--replay", files[0], "--trace"}), from), battle);
}

TEST(Replay, ADamagedFileGivesAClearErrorAndPlaysNothing) {
  test::TempDir dir;
  const std::string good = dir.path() + "/good.jsonl";
  // Makes one good recording, which all the damaged files below are cut or edited from.
  run({"--headless", "--scene", "Game", "--bot", "--frames", "120", "--data-dir", dir.path() + "/a", "--record", good});
  const std::string text = readAll(good);
  // Fatal, because the case without an end line is made by cutting that line off.
  ASSERT_THAT(text, testing::HasSubstr("\"kind\":\"end\""));
  // The header keeps its newline, so header and body can be joined again as they are.
  const std::string header = text.substr(0, text.find('\n') + 1);
  const std::string body = text.substr(header.size());

  // The contents are written out as the file, and the reason is a piece of text the error must
  // contain, so a file refused for some other cause still fails the test.
  struct Case {
    const char* name;
    std::string contents;
    const char* reason;
  };
  std::string badVersion = header;
  // The 11 is the length of the text searched for. If the header stopped containing it, find would
  // return npos and replace would throw, so the case can't turn into an undamaged file unnoticed.
  badVersion.replace(badVersion.find("\"version\":2"), 11, "\"version\":9");
  std::string noSeed = header;
  // Renaming the key keeps the header valid JSON, so it is the missing seed that gets refused and
  // not the syntax.
  noSeed.replace(noSeed.find("\"seed\":"), 7, "\"sowed\":");
  // Kept as JSON because the version 1 header at the end of the test is built from it too.
  json withoutAds = json::parse(header);
  withoutAds.erase("ad_services");
  const std::string noAds = withoutAds.dump() + "\n";
  // The first two bad headers differ: a whole JSON line of another kind is "not a replay header",
  // while one that breaks off is reported as not whole. In the last cases the body is cut at half
  // its length, or just before its last line, which starts at the last "{\"frame\"".
  const std::vector<Case> cases = {
      {"a version 2 header without the ads", noAds + body, "\"ad_services\""},
      {"not a header", "{\"frame\": 1, \"kind\": \"key\", \"key\": \"Z\"}\n" + body, "not a replay header"},
      {"a header that is not JSON", "{\"frame\":1,\"kind\":\"replay\",\"vers\n" + body, "the header is not a whole JSON"},
      {"an unknown version", badVersion + body, "version 9"},
      {"a header without its seed", noSeed + body, "\"seed\""},
      {"a truncated line", header + body.substr(0, body.size() / 2), "line"},
      {"no end line", header + body.substr(0, body.rfind("{\"frame\"")), "no end line"},
      {"an empty file", "", "empty"},
  };
  for (const Case& c : cases) {
    // One path serves all the cases, and each write replaces the file before it.
    const std::string path = dir.path() + "/bad.jsonl";
    std::ofstream(path, std::ios::trunc) << c.contents;
    Replay replay;
    std::string error;
    EXPECT_FALSE(readReplay(path, replay, error)) << c.name;
    EXPECT_THAT(error, testing::HasSubstr(path)) << c.name;
    EXPECT_THAT(error, testing::HasSubstr(c.reason)) << c.name;
    std::string out;
    // The reader is tried directly first, then through the game, which must exit with 2 and print
    // no trace line at all, so the file is judged before the first frame plays.
    EXPECT_EQ(test::runGameCaptured({"--headless", "--replay", path, "--trace"}, out), 2) << c.name;
    EXPECT_EQ(out, "") << c.name << ": nothing may play";
  }
  std::string none;
  EXPECT_EQ(test::runGameCaptured({"--headless", "--replay", dir.path() + "/missing.jsonl"}, none), 2);

  // A file from before the ads were pinned still plays.
  json older = withoutAds;
  older["version"] = 1;
  older.erase("roster");
  older.erase("battle_won_reward");
  const std::string oldPath = dir.path() + "/older.jsonl";
  std::ofstream(oldPath, std::ios::trunc) << older.dump() << "\n" << body;
  Replay replay;
  std::string error;
  EXPECT_TRUE(readReplay(oldPath, replay, error)) << error;
  // The gap stays visible to the caller: the reader leaves the value unset rather than filling in
  // a default.
  EXPECT_FALSE(replay.header.adServices);
  EXPECT_EQ(test::runGameCaptured({"--headless", "--replay", oldPath}, none), 0);
}

TEST(Replay, TheFolderKeepsTheNewestWholeReplaysAndSkipsDamagedOnesWithAWarning) {
  test::TempDir dir;
  const std::string good = dir.path() + "/good.jsonl";
  run({"--headless", "--scene", "Game", "--frames", "3", "--data-dir", dir.path() + "/a", "--record", good});
  const std::string folder = dir.path() + "/replays";
  fs::create_directories(folder);
  // Makes 25 whole files whose names end in 10 to 34.
  for (int i = 10; i < 35; ++i) fs::copy_file(good, folder + "/battle-202612" + std::to_string(i) + ".jsonl");
  // A header without its closing brace, with a name that sorts before all the others. If damaged
  // files counted, this one would be the first to go.
  std::ofstream(folder + "/battle-20261201.jsonl") << "{\"frame\":1,\"kind\":\"replay\"";
  test::LogCapture log;
  BattleRecordings::prune(folder, 19);
  EXPECT_TRUE(log.hasContaining(LogLevel::Warning, folder + "/battle-20261201.jsonl"));
  const auto left = BattleRecordings::listReplays(folder);
  // Of 10 to 34 the newest 19 are 16 to 34, so the six oldest are gone. The damaged file isn't in
  // the list either, though it is still in the folder.
  ASSERT_EQ(left.size(), 19u);
  EXPECT_EQ(fs::path(left.front()).filename(), "battle-20261216.jsonl");
  EXPECT_EQ(fs::path(left.back()).filename(), "battle-20261234.jsonl");
  EXPECT_TRUE(fs::exists(folder + "/battle-20261201.jsonl")) << "a damaged file is left as it is";
}

TEST(Replay, NumbersOutsideWhatTheHeaderOrAFrameHoldsAreRefusedNotCutOrFollowed) {
  ReplayHeader h;
  h.scene = "Game";
  // A header of the current version is refused without its ad services, so the good one needs at
  // least an empty set.
  h.adServices = ReplayAdServices{};
  const json header = json::parse(headerLine(h));
  const std::string end = "{\"frame\": 1, \"kind\": \"end\"}\n";
  Replay replay;
  std::string error;
  // The unchanged header has to parse first, so that each refusal below comes from the one value
  // that was changed.
  ASSERT_TRUE(parseReplay(header.dump() + "\n" + end, "r.jsonl", replay, error)) << error;

  struct Case {
    const char* name;
    const char* pointer;  // into the header
    json value;
    const char* reason;
  };
  // The width is 2^32 + 1280 and the coins 2^32 + 100, so cut to 32 bits they would pass as 1280
  // and 100. The clock is 2^64 - 1, which would turn into -1 as a signed number. The last three
  // fit an int and are refused for what they mean: no battle holds that many won rounds, a
  // negative score or a round 0.
  const Case cases[] = {
      // 2^32 + 2 would come out as version 2 if cut to an int.
      {"a version past int", "/version", 4294967298u, "\"version\""},
      {"a screen width past int", "/screen/0", 4294968576u, "\"screen\""},
      {"a saved number past int", "/store/coins", 4294967396u, "\"store\""},
      {"a clock past 64 bits", "/clock", 18446744073709551615u, "\"clock\""},
      {"more rounds won than win a battle", "/battle/player_won", 2147483647, "\"battle\""},
      {"a negative score", "/battle/enemy_won", -1, "\"battle\""},
      {"round 0", "/battle/round", 0, "\"battle\""},
  };
  for (const Case& c : cases) {
    json bad = header;
    // The pointer reaches into nested values and array elements, and it adds a key that isn't
    // there yet, as with coins.
    bad[json::json_pointer(c.pointer)] = c.value;
    EXPECT_FALSE(parseReplay(bad.dump() + "\n" + end, "r.jsonl", replay, error)) << c.name;
    EXPECT_THAT(error, testing::HasSubstr(c.reason)) << c.name;
  }

  // A step is kept for every frame: an end line far on is refused, not followed.
  const std::string first = header.dump() + "\n";
  EXPECT_FALSE(parseReplay(first + "{\"frame\": 4611686018427387904, \"kind\": \"end\"}\n", "r.jsonl", replay, error));
  EXPECT_THAT(error, testing::HasSubstr("line 2: frame 4611686018427387904 is more than"));
  // The header starts at frame 1, so an end on 10000 gives one step for each frame from 1 to
  // 10000.
  EXPECT_TRUE(parseReplay(first + "{\"frame\": 10000, \"kind\": \"end\"}\n", "r.jsonl", replay, error)) << error;
  EXPECT_EQ(replay.steps.size(), 10000u);
  // The limit is on how many frames a file spans and not on how high their numbers are. This one
  // starts and ends on the highest 64-bit frame, so it holds a single step, and the reader must
  // get there without counting past that number. The frames already played are set one lower to
  // agree with the first frame.
  json last = header;
  last["frame"] = INT64_MAX;
  last["time"]["frames"] = INT64_MAX - 1;
  ASSERT_TRUE(parseReplay(last.dump() + "\n{\"frame\": 9223372036854775807, \"kind\": \"end\"}\n", "r.jsonl", replay,
                          error))
      << error;
  EXPECT_EQ(replay.steps.size(), 1u);
}

TEST(Replay, TheOptionsRefuseWhatAReplayDecidesItself) {
  std::string out;
  // Each entry is an option with its value, if it takes one. Only the parser is called, so r.jsonl
  // needn't exist.
  for (const auto& extra : std::vector<std::vector<std::string>>{
           {"--bot"}, {"--script", "x"}, {"--seed", "2"}, {"--setting", "a=b"}, {"--record", "y"}}) {
    std::vector<std::string> args = {"--headless", "--replay", "r.jsonl"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string error;
    EXPECT_FALSE(parseOptions(args, error)) << extra[0];
    // The message must name the option that clashes, so the player can see which one to leave out.
    EXPECT_THAT(error, testing::HasSubstr(extra[0]));
  }
}

}  // namespace
}  // namespace qv::app
