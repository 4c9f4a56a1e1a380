/*
 * Shows alerts through WuxAlert::showAlertWith and checks what arrives at the recording alert, in
 * the log and in the trace. The fixture starts both captures before it installs the recorder,
 * because members are built in the order they are declared. Records pile up during a test, so the
 * newest one is read from the back. Buttons are pressed by their text, either directly with
 * pressAlertButton or by a script whose events name the frame in which they act.
 */
#include "game/ui/wux_alert.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "game/services/trace_capture.h"
#include "platform/headless/alert_script.h"
#include "platform/headless/ui_alert.h"
#include "platform/log.h"
#include "platform/script.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using Wux::WuxAlert;

class WuxAlertTest : public EngineTest {
 protected:
  WuxAlertTest() : alert(installRecordingAlert()) {}

  /// The alert lines of the trace that describe a shown alert.
  std::vector<nlohmann::json> shownLines() const {
    std::vector<nlohmann::json> out;
    // The "buttons" key tells these lines from alert lines that lack it.
    for (auto& line : trace.lines("alert"))
      if (line.contains("buttons")) out.push_back(line);
    return out;
  }

  LogCapture logs;
  TraceCapture trace;
  RecordingAlert& alert;
};

TEST_F(WuxAlertTest, EmptyTextsLeaveTheirButtonsOut) {
  // The last row shows an alert without buttons: it still has to come up, and no press could close
  // it.
  const struct {
    std::string ok, cancel;
    std::vector<std::string> buttons;  // as the trace lists them
  } cases[] = {
      {"OK", "", {"OK"}},
      {"Go Back", "Cancel", {"Go Back", "Cancel"}},
      {"", "Cancel", {"Cancel"}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ok + "|" + c.cancel);
    logs.clear();
    // The count is taken before the call, so that the check for one line more proves each call
    // traces its alert exactly once.
    const size_t lines = shownLines().size();
    WuxAlert::showAlertWith("Error", "You don't have enough coins.", c.ok, c.cancel);
    ASSERT_TRUE(alert.top());
    std::vector<std::string> shown;
    for (const auto& b : alert.top()->buttons) shown.push_back(b.text);
    // Here the number of buttons is compared; their texts and order are checked through the trace
    // below.
    EXPECT_EQ(shown.size(), c.buttons.size());
    // The record keeps both texts as they were passed, even an empty one whose button was left
    // out.
    EXPECT_EQ(alert.records().back().okText, c.ok);
    EXPECT_EQ(alert.records().back().cancelText, c.cancel);
    EXPECT_TRUE(logs.has(LogLevel::Debug, "showAlertWith-You don't have enough coins.-"));
    auto traced = shownLines();
    ASSERT_EQ(traced.size(), lines + 1);
    EXPECT_EQ(traced.back()["title"], "Error");
    EXPECT_EQ(traced.back()["message"], "You don't have enough coins.");
    EXPECT_EQ(traced.back()["buttons"], nlohmann::json(c.buttons));
    // This clears the alert for the next round, including the row that has no button to press.
    alert.dismissAll();
  }
}

TEST_F(WuxAlertTest, AButtonClosesTheAlertAndRunsOnlyItsOwnAction) {
  // Both actions write to one list. Cancel is pressed first and Go Back second, so the list must
  // read "cancel", "ok"; an action that ran twice or for the wrong button would change it.
  std::vector<std::string> calls;
  WuxAlert::showAlertWith("Error", "Are you sure?", "Go Back", "Cancel", [&] { calls.push_back("ok"); },
                          [&] { calls.push_back("cancel"); });
  ASSERT_TRUE(pressAlertButton("Cancel"));
  EXPECT_FALSE(alert.showing());
  WuxAlert::showAlertWith("Error", "Are you sure?", "Go Back", "Cancel", [&] { calls.push_back("ok"); },
                          [&] { calls.push_back("cancel"); });
  ASSERT_TRUE(pressAlertButton("Go Back"));
  EXPECT_EQ(calls, (std::vector<std::string>{"cancel", "ok"}));

  // Without an action a button only closes the alert.
  WuxAlert::showAlertWith("Congratulations", "You have earned 50 coins.", "OK", "");
  ASSERT_TRUE(pressAlertButton("OK"));
  EXPECT_FALSE(alert.showing());
  EXPECT_EQ(alert.records().back().pressed, "OK");
}

TEST_F(WuxAlertTest, TheScriptPressesAlertButtonsByText) {
  ScriptRunner script;
  registerAlertScript(script);
  std::string error;
  ASSERT_TRUE(script.load("{\"frame\": 2, \"kind\": \"alert\", \"button\": \"Revive\"}\n"
                          "{\"frame\": 3, \"kind\": \"alert\", \"button\": \"Nope\"}\n"
                          "{\"frame\": 3, \"kind\": \"alert\"}\n",
                          error))
      << error;
  engine.addSystem(script, SystemPriority::Script);
  // The engine must not keep the script after this function ends. Locals are destroyed in reverse
  // order, so this guard removes the system before `script` dies, even when an ASSERT returns
  // early.
  struct Detach {
    Engine& engine;
    ScriptRunner& script;
    ~Detach() { engine.removeSystem(script); }
  } detach{engine, script};
  int revived = 0;
  // The empty braces are the OK action; the counter belongs to the second button, "Revive".
  WuxAlert::showAlertWith("Player is Dead", "...", "OK", "Revive", {}, [&] { ++revived; });
  // The press is set for frame 2, so the alert must outlast the first frame.
  frames(1);
  EXPECT_TRUE(alert.showing());
  frames(1);
  EXPECT_EQ(revived, 1);
  EXPECT_FALSE(alert.showing());
  frames(1);  // nothing to press, and an event without a button: warnings, the run goes on
  EXPECT_TRUE(logs.has(LogLevel::Warning, "script line 2: alert button \"Nope\" not pressed"));
  EXPECT_TRUE(logs.has(LogLevel::Warning, "script line 3: an alert event needs a \"button\" text"));
}

}  // namespace
}  // namespace qv::test
