#include "game/ui/rewarded_video.h"

#include "game/services/vantro_ads_manager.h"
#include "game/ui/constants.h"
#include "game/ui/wux_alert.h"

namespace Wux {

bool playRewardedVideo() {
  const bool loaded = VantroAdsManager::shared().isRewardedVideLoaded();
  // Called either way: it logs the request, as every video button does.
  VantroAdsManager::shared().showRewardedVideo();
  if (!loaded) WuxAlert::showAlertWith("", Constants::TXT_NO_VIDEO, Constants::TXT_OK, "");
  return loaded;
}

}  // namespace Wux
