#include "game/ui/in_app_ui.h"

#include <gmock/gmock.h>

#include <string>

#include "game/services/app_tracking_manger.h"
#include "game/state/game_state_fixture.h"
#include "platform/headless/ads_headless.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "platform/ui_system.h"

namespace qv::test {
namespace {

/// The coins screen on a 1280×720 UI over a menu button, with the ads started and the
/// network's loads answered by the test.
class InAppUITest : public GameStateTest {
 protected:
  InAppUITest() : ui(engine) {
    engine.addSystem(ui, SystemPriority::UI);
    ui.setScreenSize(1280, 720);
    GameObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& menu = engine.createObject("MenuButton", &canvas.transform());
    menu.addComponent<RectTransform>().stretch();
    menu.addComponent<Image>();
    menu.addComponent<Button>().onClick.add([this] { ++menuTaps; });
    screen = &Wux::InAppUI::build(engine, canvas.transform());
    Settings::global().set("ads.unit.rewarded", "prod/rewarded");
    engine.createObject("AppTracking").addComponent<Wux::AppTrackingManger>();
    frames(1);
  }

  void open() { screen->gameObject().setActive(true); }
  bool videoButtonShown() const { return screen->btnVideoAd->gameObject().activeInHierarchy(); }
  std::string balance() const { return screen->coins->text; }

  UiSystem ui;
  HeadlessAds ads{engine, HeadlessAds::FillMode::Manual};
  Wux::InAppUI* screen = nullptr;
  int menuTaps = 0;
};

TEST_F(InAppUITest, TheVideoButtonIsShownExactlyWhileAVideoIsLoaded) {
  EXPECT_FALSE(screen->gameObject().activeSelf());  // the caller opens it
  open();
  frames(1);
  EXPECT_EQ(balance(), std::to_string(gsm().coins));
  EXPECT_FALSE(videoButtonShown());

  ads.fill(AdFormat::Rewarded);
  frames(1);
  ASSERT_TRUE(videoButtonShown());

  // Playing it: the video is on screen, so it is no longer loaded.
  EXPECT_TRUE(ui.tap(screen->btnVideoAd->gameObject()));
  EXPECT_EQ(ads.fullScreen()->format, AdFormat::Rewarded);
  frames(1);
  EXPECT_FALSE(videoButtonShown());
  ads.close();
  frames(2);
  EXPECT_FALSE(videoButtonShown());  // the next one is on its way
  ads.fill(AdFormat::Rewarded);
  frames(1);
  EXPECT_TRUE(videoButtonShown());

  // The screen keeps taps from the menu below; its back button closes it.
  ui.pointerDown(1, {640, 700});
  ui.pointerUp(1, {640, 700});
  EXPECT_EQ(menuTaps, 0);
  Transform* back = screen->transform().find("Panel/Close");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(ui.tap(back->gameObject()));
  EXPECT_FALSE(screen->gameObject().activeSelf());
}

TEST_F(InAppUITest, CoinsFromAFinishedVideoShowOnTheNextFrameUnderTheAlert) {
  ads.fill(AdFormat::Rewarded);
  open();
  frames(1);
  const int coins = gsm().coins;
  ui.tap(screen->btnVideoAd->gameObject());
  ads.finish();
  ads.close();
  EXPECT_EQ(balance(), std::to_string(coins));
  frames(1);
  EXPECT_EQ(balance(), std::to_string(coins + 50));
  ASSERT_TRUE(alert.showing());
  EXPECT_EQ(alert.top()->message, "You have earned 50 coins.");
}

}  // namespace
}  // namespace qv::test
