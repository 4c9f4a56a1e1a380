#include "game/services/social_manager.h"

#include <gmock/gmock.h>

#include <string>

#include "game/services/analytics_fixture.h"
#include "game/state/game_state_manager.h"
#include "platform/headless/native_recorder.h"
#include "platform/log.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Wux::AppMacros;
using Wux::GameStateManager;
using Wux::SocialManager;
using Record = RecordingNativeServices::Record;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct Host : Component {};

class SocialManagerTest : public AnalyticsTest {
 protected:
  SocialManagerTest() : native(installRecordingNativeServices()) {
    Settings::global().set(SocialManager::kFeedbackEmailSetting, "feedback@qovlan.example");
    Settings::global().set(kAppVersionSetting, "1.4.2");
    Settings::global().set(AppMacros::kAppUrlSetting, "https://store.qovlan.example/app/com.qovlan.fighter");
    Settings::global().set(SocialManager::kPackageIdSetting, "com.qovlan.fighter");
    Settings::global().set(SocialManager::kDeveloperPageSetting, "https://store.qovlan.example/dev/qovlan");
    host = &engine.createObject("Settings panel").addComponent<Host>();
  }

  RecordingNativeServices& native;
  Host* host = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Links

TEST(SocialEscape, MyEscapeURLWritesSpacesAsPercent20AndPlusAsPercent2B) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  const Case cases[] = {
      {"1.4.2", "1.4.2"},
      {"1.4 beta", "1.4%20beta"},
      {"1.4+build7", "1.4%2Bbuild7"},
      {"a + b", "a%20%2B%20b"},
      {"QOVLAN | Android | 1.0", "QOVLAN%20%7C%20Android%20%7C%201.0"},
      {"Wins = 3\\n", "Wins%20%3D%203%5Cn"},
      {"don't & /?#%", "don%27t%20%26%20%2F%3F%23%25"},
      {"k\xC3\xA4mpfer", "k%C3%A4mpfer"},
      {"-_.~", "-_.~"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SocialManager::MyEscapeURL(c.text), c.escaped) << c.text;
}

TEST_F(SocialManagerTest, FeedbackMailOfANewProfile) {
  SocialManager::instance().sendEmail();

  const std::string body = repeat("%2F", 24) + "%20Don%27t%20Change%20Anything%20below%20" + repeat("%2F", 29) +
                           "%20%5Cn%20Ads%20%3D%20True%20%5Cn%20Coins%20%3D%20150%5Cn%20Wins%20%3D%200";
  EXPECT_THAT(native.details("url"),
              ElementsAre("mailto:feedback@qovlan.example?subject=QOVLAN%20%7C%20Android%20%7C%201.4.2&body=" + body));
}

TEST_F(SocialManagerTest, FeedbackMailCountsCoinsAndBeatenOpponents) {
  GameStateManager& gsm = GameStateManager::instance();
  gsm.updateCoin(-45);
  gsm.enemyLost(3);
  gsm.enemyLost(5);
  gsm.enemyLost(3);  // beaten twice, counted once
  Settings::global().set(kAppVersionSetting, "2.0 rc+1");

  const std::string url = SocialManager::instance().feedbackMailUrl();
  EXPECT_THAT(url, ::testing::HasSubstr("?subject=QOVLAN%20%7C%20Android%20%7C%202.0%20rc%2B1&body="));
  EXPECT_THAT(url, ::testing::EndsWith("Coins%20%3D%20105%5Cn%20Wins%20%3D%202"));
}

TEST_F(SocialManagerTest, LinksWithoutTheirSettingOpenNothing) {
  Settings::global() = Settings();  // a build without any of the links
  LogCapture logs;
  SocialManager& social = SocialManager::instance();
  social.sendEmail();
  social.linkShare();
  social.redirectToApp();
  social.OpenGooglePlay();
  EXPECT_THAT(native.records(), IsEmpty());
  EXPECT_EQ(logs.count(LogLevel::Warning), 4u);
}

TEST_F(SocialManagerTest, StorePagesAndTheLinkShare) {
  SocialManager& social = SocialManager::instance();
  social.linkShare();
  social.redirectToApp();
  social.OpenGooglePlay();
  social.openNativeShare("/tmp/picture.png");
  EXPECT_THAT(native.records(),
              ElementsAre(Record{"share_text", "https://store.qovlan.example/app/com.qovlan.fighter"},
                          Record{"url", "market://details?id=com.qovlan.fighter&reviewId=0"},
                          Record{"url", "https://store.qovlan.example/dev/qovlan"},
                          Record{"share_file", "/tmp/picture.png"}));
  EXPECT_EQ(social.getBuildVersion(), "1.4.2");
}

TEST(NativeUrl, OnlyMailStoreAndWebLinksAreOpened) {
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {
      {"mailto:feedback@qovlan.example?subject=a%20b", true},
      {"https://store.qovlan.example/app", true},
      {"HTTP://store.qovlan.example", true},
      {"market://details?id=com.qovlan.fighter&reviewId=0", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"intent://scan/#Intent;end", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"https:", false},
      {"mailto:", false},
      {"https://a.example/x y", false},
      {"https://a.example/\nx", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isOpenableUrl(c.url), c.opened) << c.url;
  EXPECT_FALSE(isOpenableUrl("https://a.example/" + std::string(9000, 'a')));
}

TEST_F(SocialManagerTest, ARefusedLinkIsALineAndNothingElse) {
  LogCapture logs;
  EXPECT_FALSE(NativeServices::instance().openUrl("file:///home/player/.ssh/id_rsa"));
  EXPECT_THAT(native.records(), IsEmpty());
  EXPECT_TRUE(logs.hasContaining(LogLevel::Warning, "URL not opened"));
}

TEST_F(SocialManagerTest, PhotoShareCompletionReachesTheBlock) {
  SocialManager& social = SocialManager::instance();
  std::vector<bool> results;
  social.currentBlock = [&](bool didShare) { results.push_back(didShare); };
  social.taskDone(AppMacros::WuxTasks::WUXTASKFBPhotoShare, "");
  social.taskNotDone(AppMacros::WuxTasks::WUXTASKFBPhotoShare, "");
  social.taskDone(static_cast<AppMacros::WuxTasks>(1), "");  // another task
  EXPECT_THAT(results, ElementsAre(true, false));
  social.currentBlock = nullptr;
  social.taskDone(AppMacros::WuxTasks::WUXTASKFBPhotoShare, "");  // nobody waits: nothing happens
}

// ---------------------------------------------------------------------------------------------
// Rating

TEST_F(SocialManagerTest, TheReviewRoutineStopsAtTheFirstError) {
  struct Case {
    const char* what;
    bool requestError, launchError;
    std::vector<Record> records;
  };
  const Case cases[] = {
      {"both steps succeed", false, false, {{"review_request", "ok"}, {"review_launch", "ok"}}},
      {"the request fails", true, false, {{"review_request", "error"}}},
      {"the launch fails", false, true, {{"review_request", "ok"}, {"review_launch", "error"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingNativeServices& services = installRecordingNativeServices();
    services.reviewRequestError = c.requestError;
    services.reviewLaunchError = c.launchError;
    recorder.clear();
    SocialManager::instance().showRateUs(*host);
    frames(4);
    EXPECT_EQ(services.records(), c.records);
    EXPECT_FALSE(host->isRoutineRunning("showInAppRatingView"));
    EXPECT_THAT(events(Client::AppEvents), ElementsAre("fb_mobile_rate"));
  }
}

TEST_F(SocialManagerTest, TheReviewRoutineEndsSilentlyWithItsHost) {
  struct Case {
    const char* what;
    void (*end)(Engine&, Host&);
  };
  const Case cases[] = {
      {"hidden", [](Engine&, Host& h) { h.gameObject().setActive(false); }},
      {"destroyed", [](Engine& e, Host& h) { e.destroy(h.gameObject()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingNativeServices& services = installRecordingNativeServices();
    services.manualReview = true;
    Host& h = engine.createObject("Battle start").addComponent<Host>();
    SocialManager::instance().showRateUs(h);
    frames(2);
    ASSERT_TRUE(h.isRoutineRunning("showInAppRatingView")) << "waits for the store";

    c.end(engine, h);
    frames(1);
    EXPECT_TRUE(services.completeReview());
    frames(3);
    EXPECT_EQ(services.records(), (std::vector<Record>{{"review_request", "ok"}})) << "never launched";
    EXPECT_EQ(services.pendingReviews(), 0u);
    EXPECT_EQ(engine.runningRoutines(), 0u);
  }
}

}  // namespace
}  // namespace qv::test
