/*
 * Plays ads through DesktopAds on a real UI and checks filling, overlays, closing, rewards and the
 * banner strip. A test makes a network, usually with start(), then gets a loaded ad from loaded();
 * after show() it runs a frame before looking for the ad's objects. Reports arrive on the
 * network's own thread, so the close and reward counters are atomic and the tests flush the
 * network before reading them. Loads also draw from the game's global random generator, which ties
 * the fill results to its seed.
 */
#include "platform/desktop/ads_desktop.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <vector>

#include "platform/input.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "platform/ui_system.h"
#include "support/engine_fixture.h"

namespace qv::test {
namespace {

/// The desktop network on a 1280×720 UI, answering at once, with a game button filling the
/// screen under everything. Reports are counted as they arrive on the network's thread.
class AdsDesktopTest : public EngineTest {
 protected:
  AdsDesktopTest() : ui(engine) {
    engine.addSystem(ui, SystemPriority::UI);
    ui.setScreenSize(1280, 720);
    GameObject& canvas = engine.createObject("GameCanvas");
    canvas.addComponent<Canvas>();
    GameObject& b = engine.createObject("GameButton", &canvas.transform());
    // The button fills the screen, so a tap at the centre that no overlay takes is counted in
    // gameTaps.
    b.addComponent<RectTransform>().stretch();
    b.addComponent<Image>();
    b.addComponent<Button>().onClick.add([this] { ++gameTaps; });
  }

  void start(double fillRate) {
    DesktopAds::Options o;
    o.fillRate = fillRate;
    o.loadDelay = 0;
    o.interstitialSeconds = 1;
    o.rewardedSeconds = 2;
    // The new network is built before the assignment destroys the one left from an earlier
    // start().
    ads = std::make_unique<DesktopAds>(engine, o);
  }
  /// A loaded ad of the given kind, its reports counted.
  template <class AdT>
  std::shared_ptr<AdT> loaded(std::shared_ptr<AdT> ad) {
    // For a banner this statement is dropped at compile time, so BannerView needs no onClosed. The
    // listeners are added before the load, so no report can come too early for them.
    if constexpr (!std::is_same_v<AdT, BannerView>) ad->onClosed.add([this] { ++closes; });
    if constexpr (std::is_same_v<AdT, RewardedAd>) ad->onRewardEarned.add([this](const AdReward&) { ++rewards; });
    ad->loadAd({});
    // With a load delay of 0 the flush brings the answer in, so callers can check isLoaded() right
    // away.
    ads->network().flush();
    return ad;
  }
  void tapScreenCentre() {
    // The tap is given as a position, half of 1280 by 720, and not as an object, so whatever lies
    // on top there receives it.
    ui.pointerDown(1, {640, 360});
    ui.pointerUp(1, {640, 360});
  }

  UiSystem ui;
  std::unique_ptr<DesktopAds> ads;
  int gameTaps = 0;
  std::atomic<int> closes{0}, rewards{0};
};

TEST_F(AdsDesktopTest, ARewardedVideoPaysOnlyWhenItRanToItsEnd) {
  start(0);  // the sample unit fills whatever the fill rate
  for (bool watchedToTheEnd : {false, true}) {
    SCOPED_TRACE(watchedToTheEnd ? "watched to the end" : "closed early");
    // Both rounds share the counters, so they start again from zero.
    rewards = closes = 0;
    auto video = loaded(adClient().createRewarded(std::string(AdSampleUnits::kRewarded)));
    ASSERT_TRUE(video->isLoaded());
    video->show();
    frames(1);
    ASSERT_NE(ads->fullScreenObject(), nullptr);
    EXPECT_EQ(ads->fullScreenObject()->getComponent<Canvas>()->sortOrder, DesktopAds::kFullScreenSortOrder);
    ASSERT_NE(ads->closeButton(), nullptr);  // a video may always be closed, at the cost of its reward

    // Taking a frame as 1/60 s, the 2 s video lasts 120 frames, and 125 leaves a few to spare. In
    // the other round the video has run for a single frame when it is closed.
    if (watchedToTheEnd) frames(125);
    // The reward is checked before the close button is tapped, which shows that it is earned by
    // reaching the end and not by closing. The same check after the tap shows that closing adds
    // none.
    ads->network().flush();
    EXPECT_EQ(rewards, watchedToTheEnd ? 1 : 0);

    EXPECT_TRUE(ui.tap(ads->closeButton()->gameObject()));
    ads->network().flush();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(rewards, watchedToTheEnd ? 1 : 0);
    EXPECT_EQ(ads->fullScreenObject(), nullptr);
    // Showing uses the ad up; another show needs a new load.
    EXPECT_FALSE(video->isLoaded());
    frames(1);
  }
}

/// Presses Escape at the start of every frame.
struct EscapeHeld : EngineSystem {
  void beginFrame(Engine& engine) override { Input::of(engine).setKey(Key::Escape, true); }
};

TEST_F(AdsDesktopTest, AnInterstitialCoversTheGameAndMayBeClosedAfterItsCountdown) {
  start(1);
  auto inter = loaded(adClient().createInterstitial("unit-i"));
  inter->show();
  frames(1);
  tapScreenCentre();
  EXPECT_EQ(gameTaps, 0);  // the overlay takes the taps
  // During the countdown of 1 s there is no close button at all.
  EXPECT_EQ(ads->closeButton(), nullptr);

  EscapeHeld escape;
  engine.addSystem(escape, SystemPriority::Platform);
  frames(1);  // too early: Escape does nothing
  EXPECT_TRUE(ads->network().fullScreen());
  // The key is released here so that the later Escape is a new press and not one held since the
  // countdown.
  Input::of(engine).setKey(Key::Escape, false);
  engine.removeSystem(escape);

  // With the two frames already run this makes 62, just past the 1 s countdown if a frame is 1/60
  // s.
  frames(60);
  ASSERT_NE(ads->closeButton(), nullptr);
  engine.addSystem(escape, SystemPriority::Platform);
  frames(1);
  engine.removeSystem(escape);
  ads->network().flush();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(ads->network().fullScreen());
  // One more frame runs after the close, and then the same tap at the centre must reach the game
  // button again.
  frames(1);
  tapScreenCentre();
  EXPECT_EQ(gameTaps, 1);
}

TEST_F(AdsDesktopTest, TheFillChanceComesFromTheGamesSeededGenerator) {
  // Each call seeds the generator afresh and builds a new network, so equal seeds must give equal
  // patterns. At a fill rate of 0.5, 16 loads have 65536 possible patterns, which makes a match
  // between seeds 3 and 4 unlikely.
  auto fills = [&](std::uint64_t seed) {
    Random::global().setSeed(seed);
    start(0.5);
    std::vector<bool> filled;
    for (int i = 0; i < 16; ++i)
      filled.push_back(loaded(adClient().createInterstitial("unit-i"))->isLoaded());
    return filled;
  };
  const std::vector<bool> first = fills(3);
  EXPECT_EQ(fills(3), first);
  EXPECT_NE(fills(4), first);
  // One draw of the game's sequence per load, and none other.
  Random same(3);
  // This generator is moved on by the 16 draws that the 16 loads should take.
  for (int i = 0; i < 16; ++i) same.value();
  fills(3);
  // Both generators should now stand at the same place, 16 draws past seed 3. A draw more or less
  // by the network would separate them, and the wide range makes an accidental match improbable.
  EXPECT_EQ(Random::global().range(0, 1 << 30), same.range(0, 1 << 30));
}

TEST_F(AdsDesktopTest, AnswersThatCameDueLandAtTheStartOfTheNextFrameAndNotBefore) {
  DesktopAds::Options o;
  o.fillRate = 1;
  o.loadDelay = 0.02;
  ads = std::make_unique<DesktopAds>(engine, o);
  auto inter = adClient().createInterstitial("unit-i");
  std::atomic<int> failures{0};
  inter->onFailedToLoad.add([&](const AdError&) { ++failures; });
  inter->loadAd({});
  // The wait is four times the delay of 20 ms, with neither a frame nor a flush, so the answer is
  // due but has had no chance to land.
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(inter->state(), AdState::Loading) << "an answer that came due waits for the frame";
  frames(1);
  EXPECT_TRUE(inter->isLoaded());

  // A replay's stand-in answers nothing by itself, and still draws the chance as a load is asked.
  o.answersFromReplay = true;
  o.fillRate = 0.5;
  ads = std::make_unique<DesktopAds>(engine, o);
  Random::global().setSeed(9);
  Random same(9);
  // This stands for the single draw that the load below makes, even though no answer follows it.
  same.value();
  auto replayed = adClient().createInterstitial("unit-i");
  replayed->loadAd({});
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  frames(2);
  EXPECT_EQ(replayed->state(), AdState::Loading);
  EXPECT_EQ(Random::global().range(0, 1 << 30), same.range(0, 1 << 30));
  // The answer is given by hand under the ad's id. False means not filled, and like a timed answer
  // it is seen after the next frame, here as Failed.
  EXPECT_TRUE(ads->network().answerLoad(ads->network().idOf(replayed.get()), false));
  frames(1);
  EXPECT_EQ(replayed->state(), AdState::Failed);
}

TEST_F(AdsDesktopTest, TheBannerIsAStripAtTheBottomWhileShownAndFilled) {
  engine.registerScene("Next", [](Engine&) {});
  engine.loadScene("Next");
  frames(1);
  for (double fillRate : {1.0, 0.0}) {
    SCOPED_TRACE(fillRate);
    start(fillRate);
    auto banner = loaded(adClient().createBanner("unit-b", AdSize::banner(), AdPosition::Bottom));
    frames(1);
    EXPECT_EQ(ads->bannerObject(), nullptr);  // hidden until shown
    banner->show();
    frames(1);
    // An unfilled banner has nothing to put on screen, so show() leaves no strip and the checks of
    // its place are skipped.
    if (fillRate == 0) {
      EXPECT_EQ(banner->state(), AdState::Failed);
      EXPECT_EQ(ads->bannerObject(), nullptr);
      continue;
    }
    ASSERT_NE(ads->bannerObject(), nullptr);
    // The strip is the first child of the banner object. Its y of 0 lies on the bottom edge, and
    // with its centre at 640, half the screen width, a width of 640 spans x from 320 to 960.
    const Rect strip = ads->bannerObject()->transform().child(0)->gameObject().getComponent<RectTransform>()->screenRect();
    EXPECT_FLOAT_EQ(strip.y, 0);
    EXPECT_FLOAT_EQ(strip.center().x, 640);
    EXPECT_FLOAT_EQ(strip.width, 640);

    // A new scene takes the strip with it; it comes back on the next frame.
    engine.loadScene("Next");
    frames(1);
    EXPECT_EQ(ads->bannerObject(), nullptr);
    frames(1);
    EXPECT_NE(ads->bannerObject(), nullptr);

    // Hiding takes effect at the next frame, just as showing does.
    banner->hide();
    frames(1);
    EXPECT_EQ(ads->bannerObject(), nullptr);
  }
}

}  // namespace
}  // namespace qv::test
