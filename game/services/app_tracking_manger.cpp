#include "game/services/app_tracking_manger.h"

#include "game/services/admob_controller.h"
#include "game/services/vantro_ads_manager.h"

namespace Wux {

void AppTrackingManger::awake() {
  AdmobController::shared().bindMainThread(engine().dispatcher());
  VantroAdsManager::shared().preLoadAds();
}

}  // namespace Wux
