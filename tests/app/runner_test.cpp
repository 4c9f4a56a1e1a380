/*
 * Drives the game inside the test process: command-line words go through parseOptions, the result
 * through runGame, and the tests judge the exit code, the JSON trace on standard output, standard
 * error and the files left in a data directory. runCaptured joins these steps and lines turns the
 * trace into JSON objects. Because singletons outlive a run, they are reset after each one; the
 * tests that build an Engine themselves must do the same before the next store is installed. Each
 * headless test keeps its files in its own TempDir.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/runner.h"
#include "platform/kvstore.h"
#include "platform/singleton.h"

namespace qv::app {
namespace {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    // mkdtemp overwrites the X characters in place, so the template has to be a writable array,
    // not a pointer to a literal.
    char tmpl[] = "/tmp/qovlan-test-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

/// Runs the game in this process with its standard output captured.
int runCaptured(const std::vector<std::string>& args, std::string& out) {
  std::string error;
  auto options = parseOptions(args, error);
  // A refused command line gives -1 and leaves out untouched. No test expects -1, so a parse
  // failure cannot pass for a run that started and exited with 2.
  if (!options) return -1;
  std::ostringstream captured;
  // std::cout borrows the buffer of a local stream here, so the old buffer must go back before
  // captured is destroyed, or later output would go through a dangling pointer.
  auto* old = std::cout.rdbuf(captured.rdbuf());
  int code = runGame(*options);
  std::cout.rdbuf(old);
  out = captured.str();
  // The next run in this process would otherwise find this run's singletons, such as the store
  // opened on another directory.
  resetAllSingletons();
  return code;
}

// json::parse throws on a line that is not JSON, even a blank one, so a stray print to standard
// output fails the calling test.
std::vector<nlohmann::json> lines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(Options, BadOptionsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* reasonPart;
  };
  const Case cases[] = {
      {{"--frames"}, "needs a value"},
      {{"--frames", "-3"}, "--frames"},
      {{"--frames", "ten"}, "--frames"},
      {{"--seed", "x"}, "--seed"},
      {{"--setting", "novalue"}, "KEY=VALUE"},
      {{"--setting", "=v"}, "KEY=VALUE"},
      {{"--fly"}, "unknown option --fly"},
      {{"--script", ""}, "--script needs a file"},
      // A value never swallows the next option.
      {{"--data-dir", "--trace"}, "--data-dir needs a value, not the option --trace"},
      {{"--scene", "--headless"}, "--scene needs a value, not the option --headless"},
      {{"--script", "-h"}, "--script needs a value, not the option -h"},
  };
  for (const auto& c : cases) {
    // The string is new for each case, so a reason left by an earlier case cannot satisfy this
    // one.
    std::string error;
    EXPECT_FALSE(parseOptions(c.args, error)) << c.args[0];
    EXPECT_THAT(error, ::testing::HasSubstr(c.reasonPart));
  }
  std::string error;
  // The setting splits at its first equals sign only: "a.b=c=d" gives the key "a.b" and the value
  // "c=d".
  auto o = parseOptions({"--headless", "--frames", "5", "--seed", "9", "--setting", "a.b=c=d", "--scene", "Game"}, error);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->frames, 5);
  EXPECT_EQ(o->seed, 9u);
  EXPECT_EQ(o->scene, "Game");
  EXPECT_EQ(o->settings[0], (std::pair<std::string, std::string>{"a.b", "c=d"}));
}

TEST(HeadlessRun, TracesSceneLoadsAndLogLinesAndFollowsTheScript) {
  TempDir dir;
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the run reads it. The "wave" line at frame 3 is the one expected to produce the
  // warning.
  std::ofstream(dir.path / "script.jsonl") << "{\"frame\": 2, \"kind\": \"scene\", \"name\": \"Game\"}\n"
                                              "# a comment\n"
                                              "{\"frame\": 3, \"kind\": \"wave\"}\n"
                                              "{\"frame\": 4, \"kind\": \"quit\"}\n";
  std::string out;
  int code = runCaptured({"--headless", "--trace", "--frames", "100", "--data-dir", (dir.path / "data").string(),
                          "--script", (dir.path / "script.jsonl").string()},
                         out);
  EXPECT_EQ(code, 0);
  auto events = lines(out);
  // The scene loads and the warning and error lines; the battle's and the main screen's own
  // lines are tested with them.
  std::erase_if(events, [](const nlohmann::json& e) {
    // The level is read for log events only, because operator[] on a const json object requires
    // the key to exist.
    return e["kind"] != "scene" && (e["kind"] != "log" || e["level"] == "debug");
  });
  ASSERT_EQ(events.size(), 3u) << out;
  EXPECT_EQ(events[0], nlohmann::json({{"frame", 0}, {"kind", "scene"}, {"name", "FL-MainScreen"}}));
  EXPECT_EQ(events[1], nlohmann::json({{"frame", 2}, {"kind", "scene"}, {"name", "Game"}}));
  EXPECT_EQ(events[2]["kind"], "log");
  EXPECT_EQ(events[2]["level"], "warning");
  EXPECT_EQ(events[2]["frame"], 3);
  // The test never creates "data", so the run has to make the directory as well as the store in
  // it.
  EXPECT_TRUE(std::filesystem::exists(dir.path / "data" / "prefs.db"));
}

TEST(HeadlessRun, TheSameSeedRepeatsTheTraceExactlyAndAnotherSeedChangesIt) {
  // No scene of the game draws from the generator in a way the trace shows yet, so the script
  // asks for ad loads, each filled by chance at a rate of one half.
  TempDir dir;
  {
    std::ofstream script(dir.path / "loads.jsonl");
    // Frames 2 to 25 give 24 loads, rewarded on even frames and interstitial on odd ones, all
    // before the run ends at 30.
    for (int frame = 2; frame <= 25; ++frame)
      script << "{\"frame\": " << frame << ", \"kind\": \"ad\", \"action\": \"load\", \"format\": \""
             << (frame % 2 ? "interstitial" : "rewarded") << "\"}\n";
  }
  // Each run gets a fresh data directory, so nothing stored by one can influence the next and the
  // seed is the only input that differs in the comparison.
  auto run = [&](int seed, const char* dataDir) {
    std::string out;
    EXPECT_EQ(runCaptured({"--headless", "--trace", "--frames", "30", "--seed", std::to_string(seed), "--scene", "Game",
                           "--data-dir", (dir.path / dataDir).string(), "--script", (dir.path / "loads.jsonl").string(),
                           "--setting", "ads.headless_fill=chance", "--setting", "ads.fill_rate=0.5"},
                          out),
              0);
    return out;
  };
  const std::string first = run(5, "a"), again = run(5, "b"), otherSeed = run(6, "c");
  EXPECT_EQ(first, again);
  EXPECT_NE(first, otherSeed);
  // Chance was in play: some loads were filled and some were not.
  EXPECT_THAT(first, ::testing::HasSubstr("\"event\":\"loaded\""));
  EXPECT_THAT(first, ::testing::HasSubstr("\"event\":\"failed\""));
}

TEST(HeadlessRun, BadScriptAndUnknownSceneExitWithTwo) {
  TempDir dir;
  // A quit line at frame 4 is accepted in the trace test, so the frame number 0 is what makes this
  // script bad.
  std::ofstream(dir.path / "bad.jsonl") << "{\"frame\": 0, \"kind\": \"quit\"}\n";
  std::string out;
  EXPECT_EQ(runCaptured({"--headless", "--frames", "1", "--data-dir", dir.path.string(), "--script",
                         (dir.path / "bad.jsonl").string()},
                        out),
            2);
  EXPECT_EQ(runCaptured({"--headless", "--frames", "1", "--data-dir", dir.path.string(), "--script",
                         (dir.path / "missing.jsonl").string()},
                        out),
            2);
  // The parser takes any scene name; an unknown one is found out only by the run, hence 2 and not
  // -1.
  EXPECT_EQ(runCaptured({"--headless", "--frames", "1", "--data-dir", dir.path.string(), "--scene", "Nowhere"}, out), 2);
  // A folder is not a script.
  EXPECT_EQ(runCaptured({"--headless", "--frames", "1", "--data-dir", dir.path.string(), "--script", dir.path.string()},
                        out),
            2);
}

// An override is checked against the setting it replaces, all of them before the run starts.
TEST(HeadlessRun, BadSettingOverridesExitWithTwoAndOneLine) {
  TempDir dir;
  struct Case {
    std::string setting;
    const char* message;
  };
  // The values probe the edges of each type: "1e10" is a number but not written as a whole one,
  // 99999999999 exceeds a 32-bit int, and "nan" is refused although common float parsers accept
  // it.
  const Case cases[] = {
      {"render.msaa=1e10", "qovlan: the setting render.msaa needs a whole number, not \"1e10\"\n"},
      {"render.msaa=99999999999", "qovlan: the setting render.msaa needs a whole number, not \"99999999999\"\n"},
      {"ads.fill_rate=half", "qovlan: the setting ads.fill_rate needs a number, not \"half\"\n"},
      {"ads.fill_rate=nan", "qovlan: the setting ads.fill_rate needs a number, not \"nan\"\n"},
      {"game.training=maybe", "qovlan: the setting game.training needs true or false, not \"maybe\"\n"},
      {"render.msa=4", "qovlan: unknown setting render.msa\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    std::string out;
    ::testing::internal::CaptureStderr();
    // A valid override precedes the bad one, so a good entry, even for the same key, must not hide
    // a later mistake.
    EXPECT_EQ(runCaptured({"--headless", "--frames", "1", "--data-dir", dir.path.string(), "--setting", "render.msaa=4",
                           "--setting", c.setting},
                          out),
              2);
    // Comparing the whole text proves that nothing else was printed. Fetching it also ends the
    // capture, which must happen before the next case starts one.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
  }
  std::string out;
  EXPECT_EQ(runCaptured({"--headless", "--frames", "1", "--data-dir", dir.path.string(), "--setting",
                         "render.msaa=4", "--setting", "ads.fill_rate=0.25", "--setting", "game.training=on"},
                        out),
            0);
}

TEST(HeadlessRun, GoingToTheBackgroundFlushesTheStore) {
  TempDir dir;
  {
    Engine engine;
    installStore(engine, dir.path.string());
    prefs().setInt("_loser", 40);
    // Nothing here calls flush directly, so 40 can reach the disk only through this pause.
    engine.setApplicationPaused(true);
    prefs().setInt("_loser", 41);  // after the flush: lost with the process
    Singleton<KvStore>::reset();    // a kill: no orderly flush
  }
  Engine engine;
  installStore(engine, dir.path.string());
  // A missing flush on pause would lose the 40, and a flush on reset would show 41.
  EXPECT_EQ(prefs().getInt("_loser"), 40);
  resetAllSingletons();
}

// A store that cannot be written is said once, as a warning line and a toast, and the run
// plays on with the coins it could read, logging no error at every flush.
TEST(HeadlessRun, AStoreThatCannotBeWrittenIsSaidOnceAndTheRunPlaysOnInMemory) {
  TempDir dir;
  {
    Engine engine;
    installStore(engine, dir.path.string());
    prefs().setInt("_loser", 345);
    // The value must be on disk before the reset, since resetting the store does not save pending
    // changes.
    prefs().flush();
    resetAllSingletons();
  }
  // A directory under this name keeps the store from opening a file there, while prefs.db with its
  // 345 stays readable. Unlike permission bits, this also works when the tests run as root.
  std::filesystem::create_directory(dir.path / "prefs.db-shm");
  std::string out;
  // Background trips flush; the quit flushes too.
  std::ofstream(dir.path / "script.jsonl") << "{\"frame\": 2, \"kind\": \"pause\"}\n"
                                              "{\"frame\": 3, \"kind\": \"resume\"}\n";
  ASSERT_EQ(runCaptured({"--headless", "--trace", "--frames", "5", "--data-dir", dir.path.string(), "--script",
                         (dir.path / "script.jsonl").string()},
                        out),
            0);
  int warnings = 0, errors = 0, toasts = 0;
  for (const auto& line : lines(out)) {
    // Only the warning about writing is counted, so unrelated warnings do not matter, whereas an
    // error line of any text fails the test.
    if (line["kind"] == "log" && line["level"] == "warning" &&
        line["text"].get<std::string>().find("cannot be written") != std::string::npos)
      ++warnings;
    if (line["kind"] == "log" && line["level"] == "error") ++errors;
    if (line["kind"] == "toast") ++toasts;
  }
  // The pause and the quit both try to flush, so a count of one shows that the second failure
  // stays quiet.
  EXPECT_EQ(warnings, 1) << out;
  EXPECT_EQ(errors, 0) << out;
  EXPECT_EQ(toasts, 1) << out;
  // What was read is what the game plays with.
  Engine engine;
  // The blocking directory is still in place, so this store too has to read 345 without being able
  // to write.
  installStore(engine, dir.path.string());
  EXPECT_EQ(prefs().getInt("_loser"), 345);
  resetAllSingletons();
}

}  // namespace
}  // namespace qv::app
