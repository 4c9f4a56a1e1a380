// The ads as the rest of the game asks for them: forwards to AdmobController, logs the ad
// analytics events and pays the reward of a rewarded video. No switch gates the requests: every
// call reaches the ad client, which shows an ad only when one is loaded.
#pragma once

#include <functional>
#include <string>

namespace Wux {

class VantroAdsManager {
 public:
  // Build settings with the second ad network's game ids; nothing in the game reads them.
  static constexpr const char* kAndroidAppIdSetting = "ads.second_network.android_game_id";
  static constexpr const char* kIOSAppIdSetting = "ads.second_network.ios_game_id";
  /// Coins a finished rewarded video pays, whatever the network says it is worth.
  static constexpr int kRewardCoins = 50;

  /// Reads the settings; use shared().
  VantroAdsManager();

  /// The single instance.
  static VantroAdsManager& shared();

  std::string androidAppId;
  std::string iOSAppId;

  /// Initialises the ads (AdmobController::preLoadAds).
  void preLoadAds();
  void showBannerAd();
  void hideBannerAd();
  void showStaticAds();
  /// Shows the rewarded video when one is loaded, and logs "Ad_Shown_Rewarded" either way.
  void showRewardedVideo();
  bool isRewardedVideLoaded() const;
  /// Logs "Ad_Requested", then shows the free interstitial: "Ad_Shown" and true when it shows
  /// (`onAdClose` runs once on the main thread after it closed), "No_Ad_Available" and false
  /// when not (`onAdClose` never runs; the caller goes on at once).
  bool showAd(std::function<void()> onAdClose);
  /// Pays a finished rewarded video: 50 coins and the "You have earned 50 coins." alert.
  /// Main thread.
  void adCompletedShowing();
};

}  // namespace Wux
