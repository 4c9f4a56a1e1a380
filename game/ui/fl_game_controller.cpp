/*
 * Asks the ads manager for the banner when the component starts.
 */
#include "game/ui/fl_game_controller.h"

#include "game/services/vantro_ads_manager.h"

namespace Wux {

void fl_GameController::start() { VantroAdsManager::shared().showBannerAd(); }

}  // namespace Wux
