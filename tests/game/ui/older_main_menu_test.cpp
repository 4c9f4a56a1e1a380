// The older main menu: the level grid opened after a scene load when the game state asks for
// it (and only then, once), the menu's buttons (and what the video buttons say while no video
// is ready), and a menu gone with its scene hearing no loads.
#include "game/ui/older_main_menu.h"

#include <gmock/gmock.h>

#include "game/services/social_manager.h"
#include "game/ui/in_app_ui.h"
#include "game/ui/older_flow_fixture.h"
#include "platform/headless/native_recorder.h"

namespace qv::test {
namespace {

class OlderMainMenuTest : public OlderFlowTest {};

TEST_F(OlderMainMenuTest, TheGridOpensAfterTheSceneLoadWhenTheGameStateAsksForIt) {
  for (bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    gsm().shouldShowLevelUI = asked;
    openMainScreen();
    settle();
    EXPECT_EQ(shown("LevelUI"), asked);
    EXPECT_FALSE(gsm().shouldShowLevelUI);
  }
  // A scene without the menu leaves the request for the next main screen; the menu that went
  // with its scene hears nothing.
  engine.registerScene("Elsewhere", [](Engine&) {});
  engine.loadScene("Elsewhere");
  frames(1);
  gsm().shouldShowLevelUI = true;
  engine.loadScene("Elsewhere");
  frames(1);
  EXPECT_TRUE(gsm().shouldShowLevelUI);
  openMainScreen();
  settle();
  EXPECT_TRUE(shown("LevelUI"));
  EXPECT_FALSE(gsm().shouldShowLevelUI);
}

TEST_F(OlderMainMenuTest, TheButtonsOpenTheirPanels) {
  openMainScreen();
  struct Case {
    const char* button;
    const char* panel;
    const char* close;
  };
  for (const Case& c : {Case{"Play", "LevelUI", "LevelUI/Close"}, Case{"Settings", "SettingUI", "SettingUI/Close"},
                        Case{"Coins", "InAppUI", "InAppUI/Close"}}) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(tap(c.button));
    settle();
    EXPECT_TRUE(shown(c.panel));
    ASSERT_TRUE(tap(c.close));
    settle();
    EXPECT_FALSE(shown(c.panel));
  }
}

TEST_F(OlderMainMenuTest, RateUsStartsTheReviewFlowAndEmailOpensTheFeedbackMail) {
  RecordingNativeServices& native = installRecordingNativeServices();
  Settings::global().set(Wux::SocialManager::kFeedbackEmailSetting, "feedback@qovlan.example");
  openMainScreen();
  ASSERT_TRUE(tap("RateUs"));
  frames(2);
  EXPECT_THAT(native.details("review_request"), ::testing::SizeIs(1));
  ASSERT_TRUE(tap("Email"));
  const auto urls = native.details("url");
  ASSERT_THAT(urls, ::testing::SizeIs(1));
  EXPECT_THAT(urls[0], ::testing::StartsWith("mailto:feedback@qovlan.example"));
}

TEST_F(OlderMainMenuTest, TheVideoButtonPlaysARewardedVideoThatPaysInTheMenu) {
  openMainScreen();
  frames(2);  // the ads load their first video
  const int before = gsm().coins;
  ASSERT_TRUE(tap("Video"));
  ASSERT_TRUE(ads.finish());
  ASSERT_TRUE(ads.close());
  frames(2);
  EXPECT_EQ(gsm().coins, before + 50);
  EXPECT_EQ(component<Wux::MainMenu>().coins->text, std::to_string(before + 50));
}

TEST_F(OlderMainMenuTest, WithNoVideoReadyTheVideoButtonsSaySoAndTheCoinsScreenShowsANote) {
  openMainScreen();
  frames(2);  // the ads load their first video
  auto& coinsScreen = component<Wux::InAppUI>();
  auto videoShown = [&] { return coinsScreen.btnVideoAd->gameObject().activeInHierarchy(); };
  auto noteShown = [&] { return coinsScreen.noVideoNote->activeInHierarchy(); };
  ASSERT_TRUE(tap("Coins"));
  frames(1);
  EXPECT_TRUE(videoShown());
  EXPECT_FALSE(noteShown());
  ASSERT_TRUE(tap("InAppUI/Close"));

  // The video is watched, and the next one fails to load.
  ASSERT_TRUE(tap("Video"));
  ASSERT_TRUE(ads.finish());
  ads.setFillMode(HeadlessAds::FillMode::Fail);
  ASSERT_TRUE(ads.close());
  frames(2);
  ASSERT_TRUE(pressAlertButton("OK"));  // the reward's
  const int coins = gsm().coins;
  ASSERT_TRUE(tap("Video"));
  EXPECT_EQ(topAlert(), "|No Video Available right now. Please try again later.|Ok|");
  ASSERT_TRUE(pressAlertButton("Ok"));
  ASSERT_TRUE(tap("Coins"));
  frames(1);
  EXPECT_TRUE(noteShown());
  EXPECT_FALSE(videoShown());
  EXPECT_EQ(gsm().coins, coins);
}

}  // namespace
}  // namespace qv::test
