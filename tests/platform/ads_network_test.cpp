/*
 * Drives ads through the client interface while a headless network stands in for the real one and
 * answers on command. A test creates ads, asks them to load, answers with fill or fail, and then
 * reads the ad's state or the recorded reports. Reports arrive on another thread, so the record
 * sits behind a mutex, and taken() empties it so that a check covers just what came since the last
 * one. The later tests get their answers from engine frames and from a script instead.
 */
#include "platform/services/ads_network.h"

#include <gmock/gmock.h>

#include <string>
#include <thread>
#include <vector>

#include "game/services/trace_capture.h"
#include "platform/headless/ads_headless.h"
#include "platform/log.h"
#include "platform/script.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// The headless network with loads answered by the test, and a record of every report with the
/// thread it arrived on. Reports are only read after settle(), which waits for their delivery.
class AdsNetworkTest : public EngineTest {
 protected:
  struct Report {
    std::string what;
    std::thread::id thread;
  };

  // Subscribes to the events the ad type has and returns the same ad, so creation and watching fit
  // in one expression. The handlers hold the fixture and a copy of the name but not the ad, so
  // they do not keep it alive.
  template <class AdT>
  std::shared_ptr<AdT> watch(std::shared_ptr<AdT> ad, const std::string& name) {
    ad->onLoaded.add([this, name] { note(name + " loaded"); });
    ad->onFailedToLoad.add([this, name](const AdError& e) { note(name + " failed: " + e.message); });
    // The condition is settled at compile time, so the template asks no onClosed of BannerView
    // and, below, no onRewardEarned of the other types.
    if constexpr (!std::is_same_v<AdT, BannerView>) ad->onClosed.add([this, name] { note(name + " closed"); });
    if constexpr (std::is_same_v<AdT, RewardedAd>)
      ad->onRewardEarned.add([this, name](const AdReward&) { note(name + " reward"); });
    return ad;
  }
  // Runs on whichever thread delivers the report, which is why the thread id is taken here and not
  // when the record is read.
  void note(std::string what) {
    std::lock_guard lock(mutex);
    reports.push_back({std::move(what), std::this_thread::get_id()});
  }
  // Hands out the texts in order of arrival and empties the record. The thread ids are lost, so a
  // test that needs them reads reports itself under the lock.
  std::vector<std::string> taken() {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (auto& r : reports) out.push_back(r.what);
    reports.clear();
    return out;
  }

  // Declared before client because members are initialised in this order: adClient() must be asked
  // once the headless network exists. In manual mode a load stays Loading until the test answers
  // it.
  HeadlessAds ads{engine, HeadlessAds::FillMode::Manual};
  AdClient& client = adClient();
  std::mutex mutex;
  std::vector<Report> reports;
};

TEST_F(AdsNetworkTest, ReportsArriveOnTheNetworksOwnThread) {
  bool initialised = false;
  // The call merely files the request; the callback has run by the time completeInitialize()
  // returns.
  client.initialize([&] { initialised = true; });
  EXPECT_TRUE(ads.network().initializeRequested());
  EXPECT_TRUE(ads.completeInitialize());
  EXPECT_TRUE(initialised);

  auto video = watch(client.createRewarded("unit-r"), "video");
  auto inter = watch(client.createInterstitial("unit-i"), "inter");
  video->loadAd({});
  inter->loadAd({});
  EXPECT_EQ(video->state(), AdState::Loading);
  // The format narrows the answer to one of the two waiting loads, hence a count of 1; the
  // interstitial is still waiting for the failure below.
  EXPECT_EQ(ads.fill(AdFormat::Rewarded), 1);
  EXPECT_EQ(ads.fail(AdFormat::Interstitial, {}, "No fill"), 1);

  EXPECT_TRUE(video->isLoaded());
  EXPECT_EQ(inter->state(), AdState::Failed);
  // Locks by hand instead of calling taken(), which would drop the thread ids and would lock the
  // same non-recursive mutex again.
  std::lock_guard lock(mutex);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].what, "video loaded");
  EXPECT_EQ(reports[1].what, "inter failed: No fill");
  for (const Report& r : reports) EXPECT_NE(r.thread, std::this_thread::get_id());
}

TEST_F(AdsNetworkTest, ALoadIsAnsweredByTheStateItFinds) {
  auto inter = watch(client.createInterstitial("unit-i"), "inter");

  // While one is on its way a second request joins it: one answer, one report.
  inter->loadAd({});
  inter->loadAd({});
  EXPECT_EQ(ads.network().pendingLoads().size(), 1u);
  ads.fill();
  EXPECT_THAT(taken(), ElementsAre("inter loaded"));

  // While loaded it is reported loaded again at once, without a new answer.
  inter->loadAd({});
  ads.settle();
  EXPECT_THAT(taken(), ElementsAre("inter loaded"));
  EXPECT_THAT(ads.network().pendingLoads(), IsEmpty());

  // While on screen it is refused.
  inter->show();
  LogCapture log;
  inter->loadAd({});
  ads.settle();
  EXPECT_TRUE(log.hasContaining(LogLevel::Warning, "is refused"));
  EXPECT_EQ(inter->state(), AdState::Showing);
  EXPECT_THAT(taken(), IsEmpty());

  // After a close or a failure it asks the network again.
  ads.close();
  EXPECT_FALSE(inter->isLoaded());
  inter->loadAd({});
  ads.fail();
  inter->loadAd({});
  EXPECT_EQ(ads.network().pendingLoads().size(), 1u);
  // Counts loadAd calls, not answers: two at the start, one while loaded, one while showing, one
  // after the close and one after the failure make 6.
  EXPECT_EQ(ads.loadRequests("unit-i"), 6);

  // An ad without a unit (a build without its setting) fails at once.
  auto nameless = watch(client.createInterstitial(""), "nameless");
  nameless->loadAd({});
  ads.settle();
  // Contains rather than ElementsAre, since the reports of the close and the failure above have
  // not been taken and are still in the record.
  EXPECT_THAT(taken(), Contains("nameless failed: Invalid ad unit id"));
}

TEST_F(AdsNetworkTest, OneFullScreenAdAtATimeAndARewardOnlyForAFinishedVideo) {
  auto video = watch(client.createRewarded("unit-r"), "video");
  auto inter = watch(client.createInterstitial("unit-i"), "inter");
  video->show();  // not loaded: nothing
  EXPECT_FALSE(ads.fullScreen());
  video->loadAd({});
  inter->loadAd({});
  ads.fill();
  // Throws away the two loaded reports so that the next check sees just the reward and the close.
  taken();

  video->show();
  inter->show();  // refused while the video is up
  EXPECT_EQ(ads.fullScreen()->format, AdFormat::Rewarded);
  // The refusal costs the interstitial nothing: it keeps its load and is shown further down
  // without a new one.
  EXPECT_EQ(inter->state(), AdState::Loaded);

  EXPECT_TRUE(ads.finish());
  EXPECT_FALSE(ads.finish());  // paid once
  EXPECT_TRUE(ads.close());
  EXPECT_THAT(taken(), ElementsAre("video reward", "video closed"));
  EXPECT_EQ(video->state(), AdState::Closed);

  // Closed early: no reward; an interstitial never has one.
  video->loadAd({});
  ads.fill();
  taken();
  video->show();
  ads.close();
  inter->show();
  EXPECT_FALSE(ads.finish());
  ads.close();
  EXPECT_THAT(taken(), ElementsAre("video closed", "inter closed"));
}

TEST_F(AdsNetworkTest, ABannerIsMadeHiddenAndADroppedOneLeavesTheNetwork) {
  auto banner = watch(client.createBanner("unit-b", AdSize::banner(), AdPosition::Bottom), "banner");
  EXPECT_FALSE(banner->isVisible());
  banner->show();
  // Showing came before loading, so the wish to be visible has to outlast the load; the network's
  // record is checked for both.
  banner->loadAd({});
  ads.fill();
  ASSERT_EQ(ads.network().ads().size(), 1u);
  EXPECT_TRUE(ads.network().ads()[0].visible);
  EXPECT_EQ(ads.network().ads()[0].state, AdState::Loaded);

  // This was the last reference, as the handlers from watch() do not own the banner. Its
  // destruction has to take it off the network's list.
  banner.reset();
  EXPECT_THAT(ads.network().ads(), IsEmpty());
}

TEST_F(AdsNetworkTest, TheClientWithoutANetworkNeverInitialises) {
  uninstallAdClient(&ads.network());
  bool initialised = false;
  // Asks adClient() again, because the client member was fetched while the network was still
  // installed.
  adClient().initialize([&] { initialised = true; });
  auto video = adClient().createRewarded("unit-r");
  video->loadAd({});
  video->show();
  frames(3);
  EXPECT_FALSE(initialised);
  EXPECT_FALSE(video->isLoaded());
}

// --- the headless frame, its script and its trace -----------------------------------------------

TEST_F(AdsNetworkTest, AutoModeAnswersAtTheNextFrame) {
  const struct {
    HeadlessAds::FillMode mode;
    AdState after;
  } cases[] = {{HeadlessAds::FillMode::Auto, AdState::Loaded},
               {HeadlessAds::FillMode::Fail, AdState::Failed},
               {HeadlessAds::FillMode::Manual, AdState::Loading}};
  for (const auto& c : cases) {
    ads.setFillMode(c.mode);
    auto video = client.createRewarded("unit-r");
    video->loadAd({});
    // Even with an automatic answer the state is Loading right after the call; the answer waits
    // for the frame, so callers see the same order in each mode.
    EXPECT_EQ(video->state(), AdState::Loading);
    frames(1);
    EXPECT_EQ(video->state(), c.after) << adStateName(c.after);
  }
}

TEST_F(AdsNetworkTest, TheScriptFillsShowsAndClosesAndTheTraceRecordsIt) {
  TraceCapture trace;
  ScriptRunner script;
  registerAdScript(script);
  std::string error;
  ASSERT_TRUE(script.load(R"({"frame": 1, "kind": "ad", "action": "fill", "format": "rewarded"}
{"frame": 2, "kind": "ad", "action": "watch"}
{"frame": 2, "kind": "ad", "action": "close"}
{"frame": 3, "kind": "ad", "action": "fail", "unit": "unit-i", "error": "Timeout"}
{"frame": 3, "kind": "ad", "action": "shake"}
)",
                          error))
      << error;
  engine.addSystem(script, SystemPriority::Script);
  auto video = watch(client.createRewarded("unit-r"), "video");
  auto inter = watch(client.createInterstitial("unit-i"), "inter");
  video->loadAd({});
  inter->loadAd({});

  LogCapture log;
  frames(1);
  // Has to fall between the frames: frame 1 fills the video, and the watch in frame 2 needs it on
  // screen.
  video->show();
  frames(2);
  EXPECT_THAT(taken(), ElementsAre("video loaded", "video reward", "video closed", "inter failed: Timeout"));
  EXPECT_TRUE(log.has(LogLevel::Warning, "Ad script: no ad on screen to close (script line 3)"));
  EXPECT_TRUE(log.has(LogLevel::Warning, "Ad script: unknown action \"shake\" (script line 5)"));

  std::vector<std::string> events;
  for (const auto& line : trace.lines("ad")) events.push_back(line["event"].get<std::string>() + ":" +
                                                              line.value("unit", std::string()));
  EXPECT_THAT(events, ElementsAre("load:unit-r", "load:unit-i", "loaded:unit-r", "show:unit-r", "reward:unit-r",
                                  "closed:unit-r", "failed:unit-i"));
  EXPECT_EQ(trace.lines("ad").back()["error"], "Timeout");
}

}  // namespace
}  // namespace qv::test
