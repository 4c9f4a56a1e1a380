/*
 * Drives alert dialogs through the same UI system that handles the scene, with pointer presses,
 * the back gesture and the draw list. The fixture lays one button over the whole canvas, so a
 * press that leaks past a dialog shows up as "under" in the log. Tests take button positions from
 * the alert's layout and compare the order of log entries with the alert's records. An alert must
 * be showing before its layout or top entry is used.
 */
#include "platform/headless/ui_alert.h"

#include <gmock/gmock.h>

#include "platform/alert.h"
#include "platform/native.h"
#include "platform/ui.h"
#include "platform/ui_draw.h"
#include "platform/ui_system.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// A UI with a button under the middle of the screen and the recording alert installed.
class UiAlertTest : public EngineTest {
 protected:
  // The alert is held by reference and belongs to the installer, not to this fixture.
  UiAlertTest() : ui(engine), alert(installRecordingAlert()) {
    engine.addSystem(ui, SystemPriority::UI);
    ui.setScreenSize(1280, 720);
    GameObject& root = engine.createObject("Canvas");
    root.addComponent<Canvas>();
    GameObject& b = engine.createObject("under", &root.transform());
    b.addComponent<RectTransform>().stretch();
    b.addComponent<Image>();
    under = &b.addComponent<Button>();
    under->onClick.add([this] { log.push_back("under"); });
  }

  // Takes the screen size and text metrics from the UI, so that taps aimed at these rectangles
  // match its idea of the dialog. It describes the top alert and has to be asked for again once
  // that one closes.
  ModalAlert::Layout layout() const { return alert.layout(ui.screenSize(), ui.textMetrics()); }
  void tapAt(Vec2 p) {
    ui.pointerDown(1, p);
    ui.pointerUp(1, p);
  }
  // Keeps only modal text, in drawing order, so whatever the scene draws stays out of the
  // comparison.
  std::vector<std::string> drawnTexts() {
    std::vector<std::string> out;
    for (const auto& item : ui.buildDrawList().items)
      if (item.modal && item.kind == UiDrawItem::Kind::Text) out.push_back(item.text);
    return out;
  }

  UiSystem ui;
  RecordingAlert& alert;
  Button* under = nullptr;
};

TEST_F(UiAlertTest, ButtonsComeFromTheTextsGiven) {
  struct Case {
    const char* ok;
    const char* cancel;
    std::vector<std::string> buttons;  // left to right
  };
  const Case cases[] = {
      {"OK", "", {"OK"}},
      {"OK", "Revive with 100 Coins.", {"Revive with 100 Coins.", "OK"}},
      {"", "Cancel", {"Cancel"}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ok \"" << c.ok << "\", cancel \"" << c.cancel << "\"");
    alert.show("Error", "You don't have enough coins.", c.ok, c.cancel);
    std::vector<std::string> texts;
    for (const auto& b : alert.top()->buttons) texts.push_back(b.text);
    EXPECT_EQ(texts, c.buttons);
    EXPECT_EQ(layout().buttons.size(), c.buttons.size());
    // Title, message, then each button's label (or the back hint), all drawn over the scene.
    const auto drawn = drawnTexts();
    // Stops here if the title or the message is absent, since both are indexed next.
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], "Error");
    EXPECT_EQ(drawn[1], "You don't have enough coins.");
    // Without buttons a hint takes the place of the labels; the Escape test checks its wording.
    if (!c.buttons.empty()) {
      EXPECT_EQ(std::vector<std::string>(drawn.begin() + 2, drawn.end()), c.buttons);
    }
    // Alerts stack, so without this each case would leave its dialog beneath the next.
    alert.dismissAll();
  }
}

TEST_F(UiAlertTest, PressingAButtonClosesTheAlertThenRunsItsAction) {
  // Starts as true so that the check below also fails if the action never runs.
  bool showingInAction = true;
  alert.show(
      "Player is Dead", "Selected player is dead.", "OK", "Revive with 100 Coins.", [&] { log.push_back("ok"); },
      [&] {
        showingInAction = alert.showing();
        log.push_back("revive");
      });
  const auto l = layout();
  ASSERT_EQ(l.buttons.size(), 2u);
  EXPECT_LT(l.buttons[0].xMax(), l.buttons[1].x);  // side by side, ok on the right

  // The panel ends at half its height from the centre, so 0.4 is still inside it, but away from
  // the buttons.
  tapAt(l.panel.center() + Vec2{0, l.panel.height * 0.4f});  // on the dialog, off the buttons
  tapAt({5, 5});                                             // on the dim, over the scene's button
  ui.pointerDown(1, l.buttons[0].center());
  ui.pointerUp(1, l.buttons[1].center());  // released on the other button: nothing
  EXPECT_TRUE(alert.showing());
  tapAt(l.buttons[0].center());
  EXPECT_THAT(log, ElementsAre("revive"));
  // The alert was already closed when its action ran, which lets an action show another alert
  // without having it closed by the same press.
  EXPECT_FALSE(showingInAction);
  EXPECT_FALSE(alert.showing());
  // The same point was swallowed by the dim a moment ago; now it reaches the button below.
  tapAt({5, 5});  // the scene has the pointer again
  EXPECT_THAT(log, ElementsAre("revive", "under"));
  EXPECT_EQ(alert.records().back().pressed, "Revive with 100 Coins.");
}

TEST_F(UiAlertTest, ButtonWithoutActionOnlyCloses) {
  alert.show("Congratulations", "You have earned 50 coins.", "OK", "");
  EXPECT_TRUE(pressAlertButton("OK"));
  EXPECT_FALSE(alert.showing());
  ASSERT_EQ(alert.records().size(), 1u);
  EXPECT_TRUE(alert.records()[0].closed);
  EXPECT_EQ(alert.records()[0].okText, "OK");
  EXPECT_EQ(alert.records()[0].cancelText, "");
}

TEST_F(UiAlertTest, EscapeClosesOnlyAnAlertWithoutButtons) {
  EXPECT_FALSE(ui.back());  // nothing up: the gesture goes on to the game
  // With buttons the gesture is consumed but closes nothing: the player has to choose, and the
  // game must not react behind the dialog.
  alert.show("Error", "Going back will lost your purchased powers.", "Go Back", "Cancel");
  EXPECT_TRUE(ui.back());  // taken, but an alert with buttons stays
  EXPECT_TRUE(alert.showing());
  EXPECT_TRUE(pressAlertButton("Cancel"));
  alert.show("Notice", "No buttons here.", "", "");
  EXPECT_THAT(drawnTexts(), ElementsAre("Notice", "No buttons here.", "Press Esc to close"));
  EXPECT_TRUE(ui.back());
  EXPECT_FALSE(alert.showing());
  // An empty "pressed" together with "closed" marks an alert that went away without a button.
  EXPECT_EQ(alert.records().back().pressed, "");
  EXPECT_TRUE(alert.records().back().closed);
}

TEST_F(UiAlertTest, NewAlertCoversTheOldOneAndPressesCloseTheTopFirst) {
  alert.show("First", "one", "OK", "", [&] { log.push_back("first"); });
  alert.show("Second", "two", "OK", "", [&] { log.push_back("second"); });
  EXPECT_EQ(alert.top()->title, "Second");
  tapAt(layout().buttons[0].center());
  EXPECT_EQ(alert.top()->title, "First");
  // The layout is asked for again because it now belongs to the first alert, uncovered by closing
  // the second.
  tapAt(layout().buttons[0].center());
  EXPECT_THAT(log, ElementsAre("second", "first"));
}

TEST_F(UiAlertTest, AlertTakesHeldPressesWithoutClicks) {
  // The scene's button fills the canvas, so this corner lies on it.
  ui.pointerDown(1, {5, 5});
  EXPECT_TRUE(under->isPressed());
  alert.show("Error", "You already purchased it.", "OK", "");
  frames(1);
  EXPECT_FALSE(under->isPressed());  // released for it, so a held control lets go
  // The finger lifts after the alert has taken over. Neither the scene's button nor the alert may
  // count that as a click.
  ui.pointerUp(1, {5, 5});
  EXPECT_THAT(log, IsEmpty());
  EXPECT_TRUE(alert.showing());
}

TEST_F(UiAlertTest, PressingAMissingButtonIsAWarning) {
  LogCapture logs;
  EXPECT_FALSE(pressAlertButton("OK"));
  EXPECT_TRUE(logs.has(LogLevel::Warning, "No alert is shown to press \"OK\""));
  alert.show("Error", "You don't have enough coins.", "OK", "");
  EXPECT_FALSE(pressAlertButton("Cancel"));
  EXPECT_TRUE(logs.has(LogLevel::Warning, "The alert \"Error\" has no button \"Cancel\""));
  // A press that names no existing button leaves the alert as it was.
  EXPECT_TRUE(alert.showing());
}

TEST_F(UiAlertTest, LongButtonTextsStackAndLongMessagesWrapInsideTheDialog) {
  std::string words;
  // Sixty times five characters make 300, far more than fits on one line of a dialog at most 760
  // wide.
  for (int i = 0; i < 60; ++i) words += "word ";
  alert.show("Title", words, "A very long button text that will not fit beside", "Another long button text here");
  const auto l = layout();
  ASSERT_EQ(l.buttons.size(), 2u);
  // Here y grows upwards, so the button with the larger y is the higher one. Index 1 is still ok,
  // as it is when the two sit side by side.
  EXPECT_GT(l.buttons[1].y, l.buttons[0].yMax());  // ok above cancel
  EXPECT_LE(l.panel.width, 760);
  for (const auto& item : ui.buildDrawList().items)
    if (item.modal && item.kind == UiDrawItem::Kind::Text) {
      EXPECT_GE(item.rect.x, l.panel.x);
      EXPECT_LE(item.rect.xMax(), l.panel.xMax());
      EXPECT_GE(item.rect.y, l.panel.y);
    }
}

TEST_F(UiAlertTest, InstanceMakesTheModalDialogWhenNothingIsInstalled) {
  // Undoes the fixture's installation, so the next instance() has to create an alert itself. The
  // fixture's own alert must not be used from here on.
  resetAllSingletons();
  EXPECT_EQ(NativeAlert::installed(), nullptr);
  NativeAlert& a = NativeAlert::instance();
  EXPECT_NE(dynamic_cast<ModalAlert*>(&a), nullptr);
  a.show("t", "m", "OK", "");
  EXPECT_EQ(ui.modal(), &a);
}

}  // namespace
}  // namespace qv::test
