/*
 * Checks how settings are loaded from a JSON file and how single overrides are judged against the
 * values already held. The loading tests write a temporary file, load it and then look at the
 * stored values, the error text or the captured log. The override test needs no file, since the
 * current value of a key decides what may replace it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/log.h"
#include "platform/settings.h"
#include "support/log_capture.h"
#include "support/temp_env.h"

namespace qv {
namespace {

std::string writeSettings(const test::TempDir& dir, const std::string& text) {
  const std::string path = dir.path() + "/settings.json";
  // The stream is a temporary, so the file is flushed and closed before the path is returned for
  // loading. Each call replaces the previous file.
  std::ofstream(path) << text;
  return path;
}

// A refused file changes nothing, however far into it the bad entry lies.
TEST(Settings, ABadFileLeavesEveryEarlierValueAsItWas) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {"a late nested value", R"({"a": "new", "b": "new", "z": [1]})", "the value of z must be"},
      {"a late null", R"({"a": "new", "z": null})", "the value of z must be"},
      {"nesting 47,000 levels deep", R"({"a": "new", "z": )" + std::string(47000, '[') + "}", "nested deeper"},
      {"not JSON", R"({"a": "new",)", "parse error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    settings.set("a", "old");
    std::string error;
    EXPECT_FALSE(settings.loadFile(writeSettings(dir, c.text), error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(settings.get("a"), "old");
    // In the first case b is a valid new key ahead of the bad z, so a loader that stored entries
    // as it read them would leave it behind.
    EXPECT_FALSE(settings.has("b"));
  }
}

TEST(Settings, AKeyNamedTwiceIsAWarningNamingItAndTheLastValueStands) {
  test::TempDir dir;
  Settings settings;
  // The capture has to exist before the load, or the warning would be missed.
  test::LogCapture log;
  std::string error;
  ASSERT_TRUE(settings.loadFile(writeSettings(dir, R"({"render.msaa": "2", "x": 1, "render.msaa": "4"})"), error));
  EXPECT_EQ(settings.get("render.msaa"), "4");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  EXPECT_NE(log.lines()[0].text.find("names the key render.msaa more than once"), std::string::npos);
}

TEST(Settings, AnOverrideMustNameAKnownKeyAndKeepItsKindOfValue) {
  Settings settings;
  settings.set("count", "60");
  settings.set("rate", "0.9");
  settings.set("flag", "false");
  settings.set("name", "auto");
  struct Case {
    const char* key;
    const char* value;
    bool taken;
  };
  // The present value sets the kind: 60 asks for a whole number, 0.9 for any finite number, false
  // for a flag, and auto takes free text. So 1 suits rate, but 4.5 does not suit count, and
  // 99999999999 is refused as it exceeds 32 bits.
  const Case cases[] = {
      {"count", "4", true},        {"count", "-1", true},     {"count", "1e10", false}, {"count", "4.5", false},
      {"count", "99999999999", false}, {"count", "", false},  {"rate", "1", true},      {"rate", "0.25", true},
      {"rate", "inf", false},      {"rate", " 1", false},     {"flag", "on", true},     {"flag", "1", true},
      {"flag", "maybe", false},    {"name", "anything", true}, {"nothing", "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    std::string error;
    EXPECT_EQ(settings.checkOverride(c.key, c.value, error), c.taken) << error;
    if (!c.taken) {
      EXPECT_NE(error.find(c.key), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace qv
