// Starts the ads when it is created: put it in the first scene of the run. The ad network's
// reports reach the game through the engine's main-thread queue.
#pragma once

#include "platform/engine.h"

namespace Wux {

// The spelling "Manger" is intended: scenes know the component by this name.
class AppTrackingManger : public qv::Component {
 public:
  std::string typeName() const override { return "AppTrackingManger"; }

 protected:
  /// Hands the engine's main-thread queue to AdmobController, then VantroAdsManager.preLoadAds().
  /// The ads are initialised once per run, so a second one (a scene loaded again) changes nothing.
  void awake() override;
};

}  // namespace Wux
