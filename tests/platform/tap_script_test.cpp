// The script kind "tap": a button found by the name of its object, or a path of names, and a
// warning for a tap that a cover takes.
#include <gmock/gmock.h>

#include "platform/headless/tap_script.h"
#include "platform/ui.h"
#include "platform/ui_system.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;

// Puts a UI system and a script runner on one engine, with "tap" registered as a script kind.
// Clicks are recorded by label, which tells buttons of the same name apart.
class TapScriptTest : public EngineTest {
 protected:
  TapScriptTest() : ui(engine) {
    engine.addSystem(ui, SystemPriority::UI);
    ui.setScreenSize(1280, 720);
    canvas = &engine.createObject("Canvas");
    canvas->addComponent<Canvas>();
    canvas->addComponent<RectTransform>().stretch();
    registerTapScript(script, ui);
    engine.addSystem(script, SystemPriority::Script);
  }

  // Places a button of 100 by 60 units at the given corner. Positions 120 apart, such as x 10, 130
  // and 250, leave a gap of 20, so a tap on one cannot touch its neighbour.
  Button& button(const std::string& name, const std::string& label, Vec2 at, GameObject& parent) {
    GameObject& o = engine.createObject(name, &parent.transform());
    o.addComponent<RectTransform>().place({0, 0}, {100, 60}, at, Vec2{0, 0});
    o.addComponent<Image>();
    auto& b = o.addComponent<Button>();
    b.onClick.add([this, label] { clicks.push_back(label); });
    return b;
  }
  GameObject& group(const std::string& name, GameObject& parent) {
    GameObject& o = engine.createObject(name, &parent.transform());
    o.addComponent<RectTransform>().stretch();
    return o;
  }
  // frameCount has to go past the last tap: 7 for a tap at frame 6. A script that does not load
  // ends only this helper, not the calling test, and no frames are run.
  void run(const std::string& text, int frameCount) {
    std::string error;
    ASSERT_TRUE(script.load(text, error)) << error;
    frames(frameCount);
  }

  UiSystem ui;
  ScriptRunner script;
  GameObject* canvas = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(TapScriptTest, TapsTheFirstActiveInteractableButtonOfThatNameOrPath) {
  GameObject& hidden = group("Hidden", *canvas);
  button("Next", "hidden next", {10, 10}, hidden);
  // Only the parent is switched off, so the search has to respect the state of a button's
  // ancestors too.
  hidden.setActive(false);
  button("Next", "locked next", {130, 10}, *canvas).interactable = false;
  button("Next", "popup next", {250, 10}, *canvas);
  GameObject& panel = group("Panel", *canvas);
  GameObject& row = group("Row0", panel);
  button("Cell1", "row 0 cell", {10, 200}, row);
  GameObject& other = group("Row1", panel);
  button("Cell1", "row 1 cell", {130, 200}, other);
  LogCapture logs;
  // The bare name must pass over an inactive and a locked button to reach the third.
  // "Panel/Row1/Cell1" and "Row0/Cell1" choose between two cells of one name, and the second path
  // shows that it need not start at the canvas. The last two lines click nothing and only warn.
  run(R"({"frame": 2, "kind": "tap", "object": "Next"}
{"frame": 3, "kind": "tap", "object": "Panel/Row1/Cell1"}
{"frame": 4, "kind": "tap", "object": "Row0/Cell1"}
{"frame": 5, "kind": "tap", "object": "Nowhere"}
{"frame": 6, "kind": "tap"})",
      7);
  EXPECT_THAT(clicks, ElementsAre("popup next", "row 1 cell", "row 0 cell"));
  EXPECT_TRUE(logs.hasContaining(LogLevel::Warning, "no active button named Nowhere"));
  EXPECT_TRUE(logs.hasContaining(LogLevel::Warning, "a tap needs the \"object\""));
}

TEST_F(TapScriptTest, ATapOnACoveredButtonFallsOnWhatLiesOverItAndSaysSo) {
  button("Play", "play", {10, 10}, *canvas);
  button("Cover", "cover", {10, 10}, *canvas);  // later, so drawn over it
  LogCapture logs;
  run(R"({"frame": 2, "kind": "tap", "object": "Play"})", 3);
  // The tap acts as a real pointer would: the button on top gets the click, and the one named in
  // the script gets none.
  EXPECT_THAT(clicks, ElementsAre("cover"));
  EXPECT_TRUE(logs.hasContaining(LogLevel::Warning, "Script line 1: the button Play is covered"));
  EXPECT_EQ(logs.count(LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace qv::test
