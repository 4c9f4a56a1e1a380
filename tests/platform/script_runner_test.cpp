/*
 * Feeds line-based JSON scripts to a runner and checks both the refusal of bad lines and the
 * delivery of good ones. Refusals are judged by the exact error text from load. Delivery goes
 * through a real engine: the handler and script are set up first, then one tick runs the event of
 * frame 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/script.h"
#include "support/engine_fixture.h"

namespace qv {
namespace {

// A line is refused with one message naming it; nothing of a refused script is kept.
TEST(ScriptRunner, HostileLinesAreRefusedWithOneLine) {
  struct Case {
    const char* name;
    std::string line;
    const char* message;
  };
  const std::string deep = std::string(47000, '[') + std::string(47000, ']');
  std::string deepObject;
  // These objects are never closed, so the depth limit has to be reported before the missing
  // braces are.
  for (int i = 0; i < 47000; ++i) deepObject += "{\"a\":";
  const Case cases[] = {
      {"a value nested 47,000 levels deep", R"({"frame": 1, "kind": "x", "v": )" + deep + "}",
       "script line 2: nested deeper than 32 levels"},
      {"an object nested 47,000 levels deep", deepObject, "script line 2: nested deeper than 32 levels"},
      {"a key given twice", R"({"frame": 1, "kind": "x", "kind": "quit"})",
       "script line 2: the key \"kind\" is given twice"},
      {"not JSON", "{frame: 1}", "script line 2: not a JSON object"},
      {"an array", "[1]", "script line 2: not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptRunner runner;
    std::string error;
    EXPECT_FALSE(runner.load("{\"frame\": 1, \"kind\": \"quit\"}\n" + c.line + "\n", error));
    EXPECT_EQ(error, c.message);
  }
}

TEST(ScriptRunner, NestedValuesWithinTheLimitArePassedOnAsJsonText) {
  resetAllSingletons();
  Engine engine;
  ScriptRunner runner;
  std::string seen;
  runner.on("x", [&](Engine&, const ScriptEvent& ev) { seen = ev.getString("v"); });
  std::string error;
  // Thirty arrays inside the line's own object make 31 levels, just within the limit of 32.
  const std::string nested = std::string(30, '[') + "1" + std::string(30, ']');
  ASSERT_TRUE(runner.load(R"({"frame": 1, "kind": "x", "v": )" + nested + "}\n", error)) << error;
  engine.addSystem(runner, SystemPriority::Script);
  engine.tick();
  EXPECT_EQ(seen, nested);
  // The runner is declared after the engine and so destroyed before it; it has to be taken out
  // first.
  engine.removeSystem(runner);
}

}  // namespace
}  // namespace qv
