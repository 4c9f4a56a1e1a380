#include "game/services/admob_controller.h"

#include <utility>

#include "game/services/vantro_ads_manager.h"
#include "game/state/game_state_manager.h"
#include "game/ui/wux_alert.h"
#include "platform/dispatcher.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/singleton.h"

namespace Wux {

AdmobController::AdmobController() : life_(std::make_shared<Life>()) {
  life_->self = this;
  const qv::Settings& settings = qv::Settings::global();
  appId = settings.get(kAppIdSetting);
  banner = settings.get(kBannerSetting);
  rewarded = settings.get(kRewardedSetting);
  adUnitIntr = settings.get(kInterstitialSetting);
  adStatic = settings.get(kStaticSetting);
  // Decided once per run, here: a later change of the test flag does not swap the units.
  if (GameStateManager::instance().isTesting) {
    banner = settings.get(kSampleBannerSetting, qv::AdSampleUnits::kBanner);
    rewarded = settings.get(kSampleRewardedSetting, qv::AdSampleUnits::kRewarded);
    adUnitIntr = settings.get(kSampleInterstitialSetting, qv::AdSampleUnits::kInterstitial);
  }
}

AdmobController::~AdmobController() { life_->self = nullptr; }

AdmobController& AdmobController::shared() { return qv::Singleton<AdmobController>::instance(); }

void AdmobController::bindMainThread(qv::MainThreadDispatcher& dispatcher) { mainThread_ = &dispatcher; }

void AdmobController::Poster::operator()(std::function<void(AdmobController&)> work) const {
  if (!queue) return;
  queue->post([life = life, work = std::move(work)] {
    std::shared_ptr<Life> alive = life.lock();
    if (alive && alive->self) work(*alive->self);
  });
}

// --- initialisation and loads -------------------------------------------------------------

void AdmobController::preLoadAds() {
  if (initStarted_) return;
  if (!mainThread_) {
    qv::logError("AdmobController: no main-thread queue to hand the ad network's reports to; ads stay off");
    return;
  }
  initStarted_ = true;
  qv::adClient().initialize([post = poster()] { post([](AdmobController& c) { c.onAdsInitialized(); }); });
}

void AdmobController::onAdsInitialized() {
  qv::AdClient& client = qv::adClient();

  bannerAd = client.createBanner(banner, qv::AdSize::banner(), qv::AdPosition::Bottom);
  bannerAd->loadAd(qv::AdRequest{});

  admobIntestitial = nullptr;

  rVideoAd = client.createRewarded(rewarded);
  const Poster post = poster();
  rVideoAd->onRewardEarned.add([post](const qv::AdReward& reward) {
    post([reward](AdmobController& c) { c.HandleRewardBasedVideoRewarded(reward); });
  });
  rVideoAd->onClosed.add([post] { post([](AdmobController& c) { c.loadRewardedAd(); }); });
  rVideoAd->onFailedToLoad.add([post](const qv::AdError& error) {
    post([message = error.message](AdmobController&) { qv::logDebug("loadRewardedAd  \n  " + message); });
  });

  loadFreeAd();
  loadRewardedAd();
  loadStaticAds();
  isAdInitialized = true;
}

void AdmobController::loadFreeAd() {
  if (!admobIntestitial) {
    admobIntestitial = qv::adClient().createInterstitial(adUnitIntr);
    const Poster post = poster();
    admobIntestitial->onClosed.add([post] { post([](AdmobController& c) { c.interstitialClosed(); }); });
    admobIntestitial->onFailedToLoad.add([post](const qv::AdError& error) {
      post([message = error.message](AdmobController&) { qv::logDebug("loadFreeAd  \n  " + message); });
    });
  }
  admobIntestitial->loadAd(qv::AdRequest{});
}

void AdmobController::loadStaticAds() {
  if (!staticAds) {
    staticAds = qv::adClient().createInterstitial(adStatic);
    const Poster post = poster();
    staticAds->onClosed.add([post] { post([](AdmobController& c) { c.interstitialClosed(); }); });
    // The same text as the free interstitial's, on purpose: the log does not tell them apart.
    staticAds->onFailedToLoad.add([post](const qv::AdError& error) {
      post([message = error.message](AdmobController&) { qv::logDebug("loadFreeAd  \n  " + message); });
    });
  }
  staticAds->loadAd(qv::AdRequest{});
}

void AdmobController::loadRewardedAd() {
  if (rVideoAd) rVideoAd->loadAd(qv::AdRequest{});
}

void AdmobController::interstitialClosed() {
  if (adCloseAction) {
    // Taken out before it runs: an action that shows the next ad sets a new one that must stay.
    std::function<void()> action = std::move(adCloseAction);
    adCloseAction = nullptr;
    action();
  }
  if (GameStateManager::instance().isTesting) WuxAlert::showAlertWith("onAdClosed", "yesss", "ok", "", {}, {});
  // Only the free interstitial comes back: the static one is shown at most once per run.
  loadFreeAd();
}

// --- showing ----------------------------------------------------------------------------------

void AdmobController::showBannerAds() {
  if (isAdInitialized && bannerAd) bannerAd->show();
}

void AdmobController::hideBannerAds() {
  if (bannerAd) bannerAd->hide();
}

void AdmobController::showStaticAds() {
  if (isAdInitialized && staticAds && staticAds->isLoaded()) staticAds->show();
}

bool AdmobController::shouldShowAd(std::function<void()> adClosed) {
  if (!isAdInitialized) return false;
  if (!admobIntestitial || !admobIntestitial->isLoaded()) return false;
  adCloseAction = std::move(adClosed);
  admobIntestitial->show();
  // The network may still refuse (another full-screen ad is up): then no close will come, and
  // a caller waiting for one would wait for ever.
  if (admobIntestitial->state() != qv::AdState::Showing) {
    adCloseAction = nullptr;
    return false;
  }
  return true;
}

bool AdmobController::showRewardedVideo() {
  if (!isAdInitialized || !rVideoAd || !rVideoAd->isLoaded()) return false;
  rVideoAd->show();
  return rVideoAd->state() == qv::AdState::Showing;
}

bool AdmobController::isRewardedVideoLoaded() const { return isAdInitialized && rVideoAd && rVideoAd->isLoaded(); }

void AdmobController::HandleRewardBasedVideoRewarded(const qv::AdReward&) {
  VantroAdsManager::shared().adCompletedShowing();
}

}  // namespace Wux
