#include "game/services/vantro_ads_manager.h"

#include <string>
#include <utility>

#include "game/services/admob_controller.h"
#include "game/services/analytics_manager.h"
#include "game/state/game_state_manager.h"
#include "game/ui/wux_alert.h"
#include "platform/settings.h"
#include "platform/singleton.h"

namespace Wux {

VantroAdsManager::VantroAdsManager()
    : androidAppId(qv::Settings::global().get(kAndroidAppIdSetting)),
      iOSAppId(qv::Settings::global().get(kIOSAppIdSetting)) {}

VantroAdsManager& VantroAdsManager::shared() { return qv::Singleton<VantroAdsManager>::instance(); }

void VantroAdsManager::preLoadAds() { AdmobController::shared().preLoadAds(); }

void VantroAdsManager::showBannerAd() { AdmobController::shared().showBannerAds(); }

void VantroAdsManager::hideBannerAd() { AdmobController::shared().hideBannerAds(); }

void VantroAdsManager::showStaticAds() { AdmobController::shared().showStaticAds(); }

void VantroAdsManager::showRewardedVideo() {
  AdmobController::shared().showRewardedVideo();
  // Logged whether or not a video could be shown: the event counts taps on the video button.
  AnalyticsManager::instance().LogAdShownRewarded();
}

bool VantroAdsManager::isRewardedVideLoaded() const { return AdmobController::shared().isRewardedVideoLoaded(); }

bool VantroAdsManager::showAd(std::function<void()> onAdClose) {
  AnalyticsManager& analytics = AnalyticsManager::instance();
  analytics.LogAdRequested();
  if (AdmobController::shared().shouldShowAd(std::move(onAdClose))) {
    analytics.LogAdShown();
    return true;
  }
  analytics.LogNoAddAvailable();
  return false;
}

void VantroAdsManager::adCompletedShowing() {
  GameStateManager::instance().updateCoin(kRewardCoins);
  WuxAlert::showAlertWith("Congratulations", "You have earned " + std::to_string(kRewardCoins) + " coins.", "OK", "",
                          {}, {});
}

}  // namespace Wux
