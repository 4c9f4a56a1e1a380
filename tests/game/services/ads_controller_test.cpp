#include "game/services/admob_controller.h"

#include <gmock/gmock.h>

#include <string>
#include <thread>
#include <vector>

#include "game/services/app_tracking_manger.h"
#include "game/services/vantro_ads_manager.h"
#include "game/state/game_state_fixture.h"
#include "platform/headless/ads_headless.h"
#include "platform/settings.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Wux::AdmobController;
using Wux::VantroAdsManager;

constexpr const char* kBanner = "prod/banner";
constexpr const char* kRewarded = "prod/rewarded";
constexpr const char* kFree = "prod/interstitial";
constexpr const char* kStatic = "prod/static";

/// A headless game with the production ad units in the settings and the network's loads
/// answered by the test. The ads start the way the first scene starts them.
class AdsControllerTest : public GameStateTest {
 protected:
  AdsControllerTest() {
    Settings& s = Settings::global();
    s.set("ads.app_id", "prod~app");
    s.set("ads.unit.banner", kBanner);
    s.set("ads.unit.rewarded", kRewarded);
    s.set("ads.unit.interstitial", kFree);
    s.set("ads.unit.static", kStatic);
    appEventsBefore = appEvents().size();
  }

  /// AppTrackingManger is created; the next frame delivers the initialisation and requests the
  /// first loads.
  void startAds() {
    engine.createObject("AppTracking").addComponent<Wux::AppTrackingManger>();
    frames(1);
  }
  static AdmobController& admob() { return AdmobController::shared(); }
  static VantroAdsManager& vantro() { return VantroAdsManager::shared(); }
  /// The unit of the ad on screen, or "" for none.
  std::string onScreen() const {
    auto ad = ads.fullScreen();
    return ad ? ad->unitId : "";
  }
  /// The analytics events since the fixture was made.
  std::vector<std::string> newEvents() const {
    auto all = appEvents();
    return {all.begin() + static_cast<long>(appEventsBefore), all.end()};
  }

  HeadlessAds ads{engine, HeadlessAds::FillMode::Manual};
  size_t appEventsBefore = 0;
};

TEST_F(AdsControllerTest, InitialisationCreatesTheAdsAndRequestsTheFirstLoads) {
  EXPECT_FALSE(admob().shouldShowAd([] {}));  // not initialised: refused
  startAds();
  EXPECT_TRUE(admob().isAdInitialized);
  for (const char* unit : {kBanner, kRewarded, kFree, kStatic}) EXPECT_EQ(ads.loadRequests(unit), 1) << unit;
  EXPECT_EQ(admob().bannerAd->size().height, 50);
  EXPECT_EQ(admob().bannerAd->position(), AdPosition::Bottom);

  // The banner stays hidden until asked for, and the banner calls go through the facade.
  EXPECT_FALSE(admob().bannerAd->isVisible());
  vantro().showBannerAd();
  EXPECT_TRUE(admob().bannerAd->isVisible());
  vantro().hideBannerAd();
  EXPECT_FALSE(admob().bannerAd->isVisible());

  // A second AppTrackingManger (its scene loaded again) starts nothing anew.
  auto banner = admob().bannerAd;
  startAds();
  EXPECT_EQ(admob().bannerAd, banner);
  for (const char* unit : {kBanner, kRewarded, kFree, kStatic}) EXPECT_EQ(ads.loadRequests(unit), 1) << unit;
}

TEST_F(AdsControllerTest, TheCloseActionRunsOnceOnTheMainThread) {
  startAds();
  ads.fill();
  int runs = 0;
  std::thread::id ranOn;
  EXPECT_TRUE(vantro().showAd([&] {
    ++runs;
    ranOn = std::this_thread::get_id();
  }));
  EXPECT_EQ(onScreen(), kFree);

  // The close arrives on the network's thread, which only posts.
  ads.close();
  EXPECT_EQ(runs, 0);
  frames(1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_FALSE(admob().adCloseAction);

  // The same close reported once more, from yet another thread: only a reload follows.
  std::thread late([ad = admob().admobIntestitial] { ad->onClosed.raise(); });
  late.join();
  frames(1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ads.loadRequests(kFree), 3);
  EXPECT_THAT(newEvents(), ElementsAre("Ad_Requested", "Ad_Shown"));
  EXPECT_THAT(alert.records(), IsEmpty());  // no test alert outside test mode
}

TEST_F(AdsControllerTest, NoLoadedInterstitialMeansNoAdAndNoCloseAction) {
  startAds();
  ads.fail(AdFormat::Interstitial, kFree, "No fill");
  LogCapture log;
  frames(1);
  EXPECT_TRUE(log.has(LogLevel::Debug, "loadFreeAd  \n  No fill"));

  int runs = 0;
  EXPECT_FALSE(vantro().showAd([&] { ++runs; }));
  EXPECT_EQ(onScreen(), "");
  frames(3);
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(admob().adCloseAction);
  EXPECT_THAT(newEvents(), ElementsAre("Ad_Requested", "No_Ad_Available"));
  EXPECT_EQ(ads.loadRequests(kFree), 1);  // a failure is not retried
}

TEST_F(AdsControllerTest, EachInterstitialCloseRequestsOneLoadOfTheFreeOne) {
  startAds();
  ads.fill();
  EXPECT_TRUE(admob().shouldShowAd([] {}));
  ads.close();
  frames(1);
  admob().showStaticAds();
  EXPECT_EQ(onScreen(), kStatic);
  ads.close();
  frames(1);
  EXPECT_EQ(ads.loadRequests(kFree), 3);
  EXPECT_EQ(ads.loadRequests(kStatic), 1);
}

TEST_F(AdsControllerTest, TheStaticInterstitialShowsOnceARun) {
  startAds();
  ads.fill();
  vantro().showStaticAds();
  EXPECT_EQ(onScreen(), kStatic);
  ads.close();
  frames(1);
  ads.fill();

  admob().showStaticAds();
  vantro().preLoadAds();  // initialisation does not run again, so it does not reload it either
  frames(2);
  admob().showStaticAds();
  EXPECT_EQ(onScreen(), "");
  EXPECT_EQ(ads.loadRequests(kStatic), 1);
  // The free one is still there for the battle.
  EXPECT_TRUE(admob().shouldShowAd([] {}));
  EXPECT_EQ(onScreen(), kFree);
}

TEST_F(AdsControllerTest, WithoutALoadedVideoNothingShowsNothingIsPaidButTheTapIsLogged) {
  struct Case {
    const char* name;
    bool start;
    bool fail;
  };
  for (const Case& c : {Case{"before initialisation", false, false}, Case{"still loading", true, false},
                        Case{"failed to load", true, true}}) {
    SCOPED_TRACE(c.name);
    if (c.start) startAds();
    LogCapture log;
    if (c.fail) {
      ads.fail(AdFormat::Rewarded);
      frames(1);
      EXPECT_TRUE(log.has(LogLevel::Debug, "loadRewardedAd  \n  No fill"));
    }
    const int coins = gsm().coins;
    appEventsBefore = appEvents().size();
    EXPECT_FALSE(vantro().isRewardedVideLoaded());
    vantro().showRewardedVideo();
    frames(2);
    EXPECT_EQ(onScreen(), "");
    EXPECT_EQ(gsm().coins, coins);
    EXPECT_THAT(alert.records(), IsEmpty());
    EXPECT_THAT(newEvents(), ElementsAre("Ad_Shown_Rewarded"));
  }
}

TEST_F(AdsControllerTest, AFinishedVideoPaysFiftyCoinsWithItsAlert) {
  startAds();
  ads.fill(AdFormat::Rewarded);
  EXPECT_TRUE(admob().isRewardedVideoLoaded());
  const int coins = gsm().coins;

  // Closed early: nothing paid, and the video is loaded again.
  vantro().showRewardedVideo();
  EXPECT_EQ(onScreen(), kRewarded);
  ads.close();
  frames(1);
  EXPECT_EQ(gsm().coins, coins);
  EXPECT_EQ(ads.loadRequests(kRewarded), 2);
  ads.fill(AdFormat::Rewarded);

  // Watched to the end: the network's own amount (10) is ignored.
  vantro().showRewardedVideo();
  ads.finish();
  ads.close();
  EXPECT_EQ(gsm().coins, coins);  // paid on the main thread, in the next frame
  frames(1);
  EXPECT_EQ(gsm().coins, coins + 50);
  EXPECT_EQ(store->getInt("_loser", 0), coins + 50);
  ASSERT_EQ(alert.records().size(), 1u);
  EXPECT_EQ(alert.records()[0].title, "Congratulations");
  EXPECT_EQ(alert.records()[0].message, "You have earned 50 coins.");
  EXPECT_EQ(alert.records()[0].okText, "OK");
  EXPECT_EQ(alert.records()[0].cancelText, "");
  EXPECT_EQ(ads.loadRequests(kRewarded), 3);
}

TEST_F(AdsControllerTest, TestModeAtFirstUseSwapsInTheSampleUnits) {
  struct Case {
    bool testing;
    std::string banner, rewarded, free;
  };
  const Case cases[] = {
      {false, kBanner, kRewarded, kFree},
      {true, std::string(AdSampleUnits::kBanner), std::string(AdSampleUnits::kRewarded),
       std::string(AdSampleUnits::kInterstitial)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.testing ? "test mode" : "production");
    Singleton<AdmobController>::reset();
    gsm().isTesting = c.testing;
    AdmobController& a = admob();
    gsm().isTesting = !c.testing;  // too late to change anything
    EXPECT_EQ(a.banner, c.banner);
    EXPECT_EQ(a.rewarded, c.rewarded);
    EXPECT_EQ(a.adUnitIntr, c.free);
    EXPECT_EQ(a.adStatic, kStatic);
    EXPECT_EQ(a.appId, "prod~app");
  }
  // The settings may name other sample units.
  Singleton<AdmobController>::reset();
  Settings::global().set("ads.sample_unit.rewarded", "sample/other");
  gsm().isTesting = true;
  EXPECT_EQ(admob().rewarded, "sample/other");
}

TEST_F(AdsControllerTest, InTestModeAClosedInterstitialAlsoShowsTheTestAlert) {
  gsm().isTesting = true;
  startAds();
  ads.fill();
  EXPECT_EQ(ads.network().ads().size(), 4u);
  EXPECT_TRUE(vantro().showAd([] {}));
  EXPECT_EQ(onScreen(), std::string(AdSampleUnits::kInterstitial));
  ads.close();
  frames(1);
  ASSERT_EQ(alert.records().size(), 1u);
  EXPECT_EQ(alert.records()[0].title, "onAdClosed");
  EXPECT_EQ(alert.records()[0].message, "yesss");
  EXPECT_EQ(alert.records()[0].okText, "ok");
}

TEST_F(AdsControllerTest, ReportsForAControllerThatIsGoneAreDropped) {
  startAds();
  ads.fill();
  int runs = 0;
  EXPECT_TRUE(admob().shouldShowAd([&] { ++runs; }));
  ads.close();  // posted, not yet run
  auto ad = admob().admobIntestitial;
  Singleton<AdmobController>::reset();
  frames(1);
  EXPECT_EQ(runs, 0);
  std::thread late([ad] { ad->onClosed.raise(); });
  late.join();
  frames(1);
  EXPECT_EQ(runs, 0);
}

TEST_F(AdsControllerTest, WithoutAMainThreadQueueTheAdsStayOff) {
  LogCapture log;
  vantro().preLoadAds();
  frames(2);
  EXPECT_FALSE(admob().isAdInitialized);
  EXPECT_FALSE(ads.network().initializeRequested());
  EXPECT_TRUE(log.hasContaining(LogLevel::Error, "no main-thread queue"));
}

}  // namespace
}  // namespace qv::test
