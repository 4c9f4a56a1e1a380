// Runs the qovlan-save program of the build on fixtures; skipped when it has not been built.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "game/state/base64.h"
#include "game/state/nrbf_test_support.h"
#include "game/state/profile_codec.h"
#include "game/state/profile_json.h"
#include "platform/desktop/sqlite_store.h"

namespace qv {
namespace {

using Wux::DateTimeKind;
using Wux::base64Encode;
using Wux::encodeProfile;
using Wux::decodeProfile;
using Wux::profileToJson;

namespace fs = std::filesystem;

// What one run of the program left behind. A status of -1 means it did not exit normally, for
// instance because a signal ended it.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

class SaveTool : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = fs::path(QOVLAN_BINARY_DIR) / "app" / "qovlan-save";
    // Skipping returns from here, so dir_ stays empty; TearDown still runs and has to cope with
    // that.
    if (!fs::exists(tool_)) GTEST_SKIP() << tool_ << " is not built";
    // mkdtemp replaces the trailing X characters in place, so the string must be writable, and it
    // holds the real directory name afterwards.
    std::string pattern = (fs::temp_directory_path() / "qv-save-tool-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir_ = pattern;
  }
  void TearDown() override {
    // With an error code the removal reports failure without throwing out of the teardown.
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs the program through the shell with its three standard streams tied to files in the test's
  // directory. Each run overwrites those files, so the results are copied into the returned value.
  ToolRun run(const std::string& args, const std::string& input = "") {
    fs::path in = dir_ / "stdin", out = dir_ / "stdout", err = dir_ / "stderr";
    // The temporary stream is closed by the end of the statement, before the shell opens the file
    // for reading.
    std::ofstream(in, std::ios::binary) << input;
    // The arguments are pasted in unquoted, so one string can carry several of them, and the shell
    // splits it at spaces.
    std::string command = tool_.string() + " " + args + " < " + in.string() + " > " + out.string() + " 2> " + err.string();
    int raw = std::system(command.c_str());
    // std::system gives a wait status, not an exit code, so the code has to be extracted first.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
  }

  fs::path tool_;
  fs::path dir_;
};

TEST_F(SaveTool, DecodesAndEncodesTheSaveValue) {
  std::string value = base64Encode(Wux::testing::hexFixture("profile_full.hex"));
  // The extra newline imitates piped text; decoding must accept it.
  ToolRun decoded = run("decode", value + "\n");
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  auto profile = decodeProfile(value);
  ASSERT_TRUE(profile);
  EXPECT_EQ(decoded.out, profileToJson(*profile) + "\n");
  // Feeding the printed JSON straight back must give the same Base64 text, so nothing in the
  // profile may be lost or reordered on the way through.
  ToolRun encoded = run("encode", decoded.out);
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  EXPECT_EQ(encoded.out, value + "\n");
}

TEST_F(SaveTool, DumpsAnyStream) {
  ToolRun dumped = run("dump", Wux::testing::base64Fixture("dict_string_string.b64"));
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  auto j = nlohmann::json::parse(dumped.out);
  EXPECT_EQ(j["KeyValuePairs"][1]["value"], "2");
  EXPECT_EQ(j["Comparer"]["$library"], nullptr);
}

TEST_F(SaveTool, ReportsBadInputOnOneLineWithStatusOne) {
  for (const char* command : {"decode", "dump"}) {
    // Counting from 0, the first space in this input is at offset 3, after the letters n, o and t.
    ToolRun r = run(command, "not a save value");
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(r.err, "qovlan-save: not Base64: character white space at offset 3\n") << command;
    EXPECT_TRUE(r.out.empty());
  }
  // This fixture is a readable stream, but its root is a string, so the failure comes from the
  // profile check and not from Base64.
  ToolRun wrong = run("decode", Wux::testing::base64Fixture("string_nihao.b64"));
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err, "qovlan-save: not a saved profile: the root object is not a class instance\n");
  ToolRun json = run("encode", "{\"playerInfo\": 3}");
  EXPECT_EQ(json.status, 1);
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(json.err.rfind("qovlan-save: the profile has no field", 0), 0u) << json.err;
}

// Status 2 is kept for a wrong command line, so scripts can tell it from status 1, where the
// command was understood but its data could not be used.
TEST_F(SaveTool, ReportsBadUsageWithStatusTwo) {
  ToolRun none = run("");
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "qovlan-save: no command given (see qovlan-save --help)\n");
  EXPECT_EQ(run("frobnicate").status, 2);
  EXPECT_EQ(run("decode extra").status, 2);
  EXPECT_EQ(run("show --colour").status, 2);
  ToolRun help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("show [--data-dir DIR]"), std::string::npos);
}

// Read from a copy, a damaged store is reported under its own path, not the copy's folder,
// which is gone by the time the player reads the line.
TEST_F(SaveTool, ADamagedStoreIsNamedByItsOwnPath) {
  // Five thousand identical letters lack the header of an SQLite database, so opening the copy
  // fails.
  std::ofstream(dir_ / "prefs.db", std::ios::binary) << std::string(5000, 'Z');
  ToolRun shown = run("show --data-dir " + dir_.string());
  EXPECT_EQ(shown.status, 1);
  EXPECT_EQ(shown.err, "qovlan-save: the key-value store " + (dir_ / "prefs.db").string() +
                           " cannot be read (file is not a database); the game will set it aside and start a fresh one\n");
  // Only the game sets a damaged store aside; the tool must leave each byte where it was.
  EXPECT_EQ(slurp(dir_ / "prefs.db"), std::string(5000, 'Z'));
}

TEST_F(SaveTool, PrintsTheStoredCoins) {
  EXPECT_EQ(run("coins --data-dir " + dir_.string()).status, 1);  // no store there
  {
    // The inner block closes the store before the program opens the same database from another
    // process.
    SqliteStore store(dir_.string());
    store.setString(".testArKit", "x");
    store.flush();
  }
  // A store without the coins key is not an error: it prints 0, whereas a missing store ended with
  // status 1.
  EXPECT_EQ(run("coins --data-dir " + dir_.string()).out, "0\n");
  {
    SqliteStore store(dir_.string());
    store.setInt("_loser", 1234);
    store.flush();
  }
  ToolRun shown = run("coins --data-dir " + dir_.string());
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, "1234\n");
}

TEST_F(SaveTool, ShowsTheProfileOfAStore) {
  EXPECT_EQ(run("show --data-dir " + dir_.string()).status, 1);  // no store there
  EXPECT_FALSE(fs::exists(dir_ / "prefs.db"));                    // and none was made
  // A fixed time stamp, so the profile written to the store and the one printed for comparison are
  // the same.
  Wux::UserInfo user = Wux::UserInfo::fresh({638'501'616'000'000'000, DateTimeKind::Local});
  {
    SqliteStore store(dir_.string());
    store.setInt("_loser", 5);
    store.flush();
  }
  ToolRun missing = run("show --data-dir " + dir_.string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no profile stored under .testArKit"), std::string::npos) << missing.err;
  {
    SqliteStore store(dir_.string());
    store.setString(".testArKit", encodeProfile(user));
    store.flush();
  }
  // Contents and modification time are both recorded, because rewriting identical bytes would
  // still change the time.
  std::string before = slurp(dir_ / "prefs.db");
  auto stamp = fs::last_write_time(dir_ / "prefs.db");
  ToolRun shown = run("show --data-dir " + dir_.string());
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, profileToJson(user) + "\n");
  // The inspector reads a copy: the player's store is left as it was.
  EXPECT_EQ(slurp(dir_ / "prefs.db"), before);
  EXPECT_EQ(fs::last_write_time(dir_ / "prefs.db"), stamp);
  // A leftover journal would show that the database had been opened in the player's own folder.
  EXPECT_FALSE(fs::exists(dir_ / "prefs.db-journal"));
}

TEST_F(SaveTool, ShowsTheProfileTheGameSetAside) {
  Wux::UserInfo user = Wux::UserInfo::fresh({638'501'616'000'000'000, DateTimeKind::Local});
  // Sixty characters are fifteen whole Base64 groups, or 45 bytes. The cut text still decodes as
  // Base64, and the damage only shows when the shortened stream is read.
  const std::string unreadable = encodeProfile(user).substr(0, 60);
  {
    SqliteStore store(dir_.string());
    store.setString(".testArKit", encodeProfile(user));
    store.flush();
  }
  // The flag looks only under the set-aside key, so the good profile stored beside it must not be
  // shown as a substitute.
  ToolRun none = run("show --unreadable --data-dir " + dir_.string());
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no profile stored under .testArKit.unreadable"), std::string::npos) << none.err;
  {
    SqliteStore store(dir_.string());
    store.setString(".testArKit.unreadable", unreadable);
    store.flush();
  }
  ToolRun shown = run("show --unreadable --data-dir " + dir_.string());
  EXPECT_EQ(shown.status, 1);
  EXPECT_EQ(shown.err.rfind("qovlan-save: the stored profile is unreadable: ", 0), 0u) << shown.err;
  // Raw output skips decoding, so the same damaged text that just failed is now printed with
  // status 0. The flags also work after the directory option.
  ToolRun raw = run("show --data-dir " + dir_.string() + " --unreadable --raw");
  ASSERT_EQ(raw.status, 0) << raw.err;
  EXPECT_EQ(raw.out, unreadable + "\n");
  // The readable profile is still shown without the flag.
  ToolRun current = run("show --data-dir " + dir_.string());
  ASSERT_EQ(current.status, 0) << current.err;
  EXPECT_EQ(current.out, profileToJson(user) + "\n");
}

TEST_F(SaveTool, KeepsErrorsOnOneLine) {
  // The error quotes the stream's bad decimal text, line break and all.
  std::vector<uint8_t> bytes =
      Wux::testing::StreamBuilder().header(1).u8(16).i32(1).i32(1).u8(8).u8(5).lps("1\n2").end().bytes();
  // The reported offset counts bytes: a 17-byte stream header, then 1 + 4 + 4 + 1 + 1 bytes before
  // the text, which puts it at 28.
  ToolRun r = run("dump", base64Encode(bytes));
  EXPECT_EQ(r.status, 1);
  // The line break inside the quoted text is printed as \x0a, so a caller reading line by line
  // gets the whole error at once.
  EXPECT_EQ(r.err, "qovlan-save: Decimal: \"1\\x0a2\" is not a decimal number (at offset 28)\n");
}

}  // namespace
}  // namespace qv
