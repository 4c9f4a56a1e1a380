// Animated panels: shows and hides end once per pass through their state, callbacks wait for
// that end, and a panel without a controller is plain activation.
#include <gmock/gmock.h>

#include "content/templates/animated_panel.h"
#include "game/ui/ui_controller.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using Wux::OnHideAction;
using Wux::UIController;

// The tests read their results from `ends`, to which panel() hooks both end events of the panel.
// It keeps their order as well as their number, so a repeated or missing end shows up as a
// different list.
class UIControllerTest : public EngineTest {
 protected:
  /// An inactive panel with the game's panel animation.
  UIController& panel(OnHideAction action = OnHideAction::Disable) {
    // The object is switched off before the panel parts are attached, so the test itself decides
    // when the panel first wakes.
    GameObject& o = engine.createObject("Panel");
    o.setActive(false);
    UIController& ui = content::animatedPanel(o, action);
    ui.onShow().add([this] { ends.push_back("show"); });
    ui.onHide().add([this] { ends.push_back("hide"); });
    return ui;
  }
  /// Shows it and plays the show to its end.
  void shown(UIController& ui) {
    // ASSERT macros need a function returning void, and on failure they leave this helper but not
    // the test that called it. The 30 frames must outlast the show, which the isPlaying() check
    // confirms.
    ui.Show();
    frames(30);
    ASSERT_TRUE(ui.isShow());
    ASSERT_FALSE(ui.isPlaying());
  }

  std::vector<std::string> ends;
};

TEST_F(UIControllerTest, ShowHidesThePanelForItsFirstFrameThenPlaysToItsEnd) {
  UIController& ui = panel();
  // A scale other than 1 proves that the show ends at the panel's own scale: the check after the
  // show expects 2, not 1.
  ui.transform().localScale = {2, 2, 1};
  ui.Show();
  EXPECT_TRUE(ui.gameObject().activeSelf());
  EXPECT_TRUE(ui.isShow());
  EXPECT_EQ(ui.transform().localScale.x, 0) << "invisible until its animator poses it";
  frames(1);
  EXPECT_TRUE(ui.isPlaying());
  EXPECT_TRUE(ends.empty());
  frames(30);
  EXPECT_FALSE(ui.isPlaying());
  EXPECT_THAT(ends, ElementsAre("show"));
  EXPECT_NEAR(ui.transform().localScale.x, 2.0f, 1e-4f);

  // isShow() turns false within the call, while the deactivation waits for the end of the hide.
  ui.Hide();
  EXPECT_FALSE(ui.isShow());
  frames(30);
  EXPECT_THAT(ends, ElementsAre("show", "hide"));
  EXPECT_FALSE(ui.gameObject().activeSelf()) << "a Disable panel is deactivated at the end of its hide";
}

TEST_F(UIControllerTest, ShowWithCallbackOnAShownIdlePanelCallsItAtOnce) {
  UIController& ui = panel();
  shown(ui);
  int calls = 0;
  // No frame runs before the first check, so the callback must have been called inside Show(). The
  // second check, 30 frames later, shows that it was not also kept for a later end.
  ui.Show([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  frames(30);
  EXPECT_EQ(calls, 1);
  EXPECT_THAT(ends, ElementsAre("show")) << "nothing played again";
}

TEST_F(UIControllerTest, TwoHideCallbacksDuringOneHideRunOnceAtItsEnd) {
  UIController& ui = panel();
  shown(ui);
  int first = 0, second = 0;
  ui.Hide([&] { ++first; });
  // Two frames get the hide under way, so that the second Hide() arrives in the middle of it and
  // must join it instead of starting another or calling back at once.
  frames(2);
  ASSERT_TRUE(ui.isPlaying());
  ui.Hide([&] { ++second; });
  EXPECT_EQ(first + second, 0);
  frames(30);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  // A second full show and hide would call the two callbacks again if they were still registered.
  ui.Show();
  frames(30);
  ui.Hide();
  frames(30);
  EXPECT_EQ(first, 1) << "one-shot listeners are spent";
  EXPECT_EQ(second, 1);
}

TEST_F(UIControllerTest, ALoopingShowReportsItsEndOncePerEntry) {
  // The loop flag is set on a copy, which keeps it out of the controller that the content code
  // hands out.
  auto looping = std::make_shared<AnimatorController>(*content::uiAnimatorController(engine, "Panel"));
  for (auto& s : looping->states)
    if (s.name == "Show") s.loop = true;
  looping->finish();
  GameObject& o = engine.createObject("Panel");
  o.setActive(false);
  UIController& ui = UIController::attach(o, looping);
  ui.onShow().add([this] { ends.push_back("show"); });
  ui.Show();
  frames(60);  // past two passes of the show
  // The normalized time counts passes through the state, so a value above 2 means the show has
  // reached its end at least twice, yet `ends` must hold a single entry.
  ASSERT_GT(ui.animator()->currentState().normalizedTime, 2.0f);
  EXPECT_THAT(ends, ElementsAre("show"));
}

TEST_F(UIControllerTest, ADestroyPanelIsGoneAfterItsHide) {
  UIController& ui = panel(OnHideAction::Destory);
  // The handle is taken while the object lives and turns false once it is destroyed. The reference
  // `ui` must not be used after the hide has run, because its component goes with the object.
  Handle<GameObject> object(ui.gameObject());
  shown(ui);
  ui.Hide();
  frames(30);
  EXPECT_FALSE(object);
}

TEST_F(UIControllerTest, ANonePanelStaysActiveAndStartsHidden) {
  UIController& ui = panel(OnHideAction::None);
  // The panel is activated without Show(), which is the case where it has to settle as hidden by
  // itself. The exact list at the end of the test also shows that this start reports no hide.
  ui.gameObject().setActive(true);
  frames(10);
  EXPECT_FALSE(ui.isShow()) << "a panel that stays active starts hidden";
  ui.Show();
  frames(30);
  ui.Hide();
  frames(30);
  EXPECT_TRUE(ui.gameObject().activeSelf());
  EXPECT_THAT(ends, ElementsAre("show", "hide"));
}

TEST_F(UIControllerTest, WithoutAControllerItIsPlainActivation) {
  GameObject& o = engine.createObject("Plain");
  o.setActive(false);
  UIController& ui = UIController::attach(o, nullptr);
  int shownCalls = 0, hiddenCalls = 0;
  // No frame runs in this test, so both activation and callback must happen inside the Show() and
  // Hide() calls.
  ui.Show([&] { ++shownCalls; });
  EXPECT_TRUE(o.activeSelf());
  EXPECT_EQ(shownCalls, 1) << "no animation to wait for";
  ui.Hide([&] { ++hiddenCalls; });
  EXPECT_FALSE(o.activeSelf());
  EXPECT_EQ(hiddenCalls, 1);
}

TEST_F(UIControllerTest, TheStateBehaviourWithoutAPanelSaysSo) {
  LogCapture logs;
  GameObject& o = engine.createObject("Stray");
  auto& a = o.addComponent<Animator>();
  a.setController(content::uiAnimatorController(engine, "Panel"));
  // The behaviour is put by hand on an object that has an Animator but no UIController. It has to
  // report that in an error naming the object.
  a.addStateBehaviour("Init", std::make_shared<Wux::UIControllerStateMachine>());
  frames(2);
  EXPECT_TRUE(logs.has(LogLevel::Error, "Stray missing script: UIController"));
}

TEST_F(UIControllerTest, TheLoadingOverlayShowsAndTurns) {
  LogCapture logs;
  GameObject& canvas = engine.createObject("Canvas");
  Wux::LoadingScene& loading = content::buildLoadingOverlay(engine, canvas.transform());
  // The overlay is built inactive, and startAnimation() is what wakes it.
  EXPECT_FALSE(loading.gameObject().activeSelf());
  loading.startAnimation();
  EXPECT_TRUE(loading.gameObject().activeSelf());
  frames(15);
  EXPECT_EQ(loading.ani->currentState().name, "loadingAni");
  EXPECT_TRUE(logs.has(LogLevel::Debug, "startAnimation-loadingAni"));
}

}  // namespace
}  // namespace qv::test
