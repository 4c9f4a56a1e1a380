// The game's side of the ad network's client: it creates, loads, reloads and shows the banner,
// the free interstitial (between rounds and after a battle), the static interstitial (main-menu
// actions) and the rewarded video. The rest of the game goes through VantroAdsManager.
//
// The network reports on a thread of its own. Every handler here only posts its work to the
// main-thread queue, so everything that reads or changes this object, the game state or the
// screen runs on the main thread, in the order the reports arrived.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ads.h"

namespace qv {
class MainThreadDispatcher;
}

namespace Wux {

class AdmobController {
 public:
  // Build settings with the ad-unit ids and the app id.
  static constexpr const char* kAppIdSetting = "ads.app_id";
  static constexpr const char* kBannerSetting = "ads.unit.banner";
  static constexpr const char* kRewardedSetting = "ads.unit.rewarded";
  static constexpr const char* kInterstitialSetting = "ads.unit.interstitial";
  static constexpr const char* kStaticSetting = "ads.unit.static";
  // The network's sample units, used in test mode; the network's published ones when absent.
  static constexpr const char* kSampleBannerSetting = "ads.sample_unit.banner";
  static constexpr const char* kSampleRewardedSetting = "ads.sample_unit.rewarded";
  static constexpr const char* kSampleInterstitialSetting = "ads.sample_unit.interstitial";

  /// Reads the ids from the settings. In test mode (GameStateManager.isTesting at this moment)
  /// the banner, rewarded and free-interstitial units are the network's sample units; the static
  /// interstitial and the app id keep their production values. Use shared().
  AdmobController();
  ~AdmobController();
  AdmobController(const AdmobController&) = delete;
  AdmobController& operator=(const AdmobController&) = delete;

  /// The single instance, created at first use.
  static AdmobController& shared();

  // Fields ----------------------------------------------------------------------------------
  /// The free interstitial (between rounds, end of battle).
  std::shared_ptr<qv::InterstitialAd> admobIntestitial;
  std::shared_ptr<qv::BannerView> bannerAd;
  std::shared_ptr<qv::RewardedAd> rVideoAd;
  /// The static interstitial (main-menu actions): loaded once per run, shown at most once.
  std::shared_ptr<qv::InterstitialAd> staticAds;
  /// Runs once when the free interstitial being shown closes; none when idle.
  std::function<void()> adCloseAction;
  /// True once the client reported its initialisation and the first loads were requested.
  bool isAdInitialized = false;
  /// The app's id at the network; nothing in the game reads it.
  std::string appId;
  std::string banner;
  std::string rewarded;
  std::string adUnitIntr;
  std::string adStatic;

  /// The main-thread queue that the network's reports are handed to (the engine's dispatcher).
  /// Set before preLoadAds(); it must outlive the ad client's thread.
  void bindMainThread(qv::MainThreadDispatcher& dispatcher);

  // Operations (main thread) -----------------------------------------------------------------
  /// Initialises the client; when it is ready creates the ads and requests the first loads.
  /// Runs once per run: later calls do nothing.
  void preLoadAds();
  /// Creates the free interstitial if there is none (with its handlers) and requests a load.
  void loadFreeAd();
  /// Creates the static interstitial if there is none (with its handlers) and requests a load.
  void loadStaticAds();
  void loadRewardedAd();

  /// Shows the banner once the client is initialised.
  void showBannerAds();
  void hideBannerAds();
  /// Shows the static interstitial when it is loaded; otherwise nothing.
  void showStaticAds();
  /// Shows the free interstitial when it is loaded: true, and `adClosed` runs once on the main
  /// thread after it closed; false when nothing is shown (and `adClosed` never runs).
  bool shouldShowAd(std::function<void()> adClosed);
  /// Shows the rewarded video when it is loaded; false when nothing is shown.
  bool showRewardedVideo();
  bool isRewardedVideoLoaded() const;

  /// The rewarded video ran to its end: the facade pays the reward (the network's amount is
  /// ignored).
  void HandleRewardBasedVideoRewarded(const qv::AdReward& reward);

 private:
  /// What the network's thread holds of this object: it is told when the object is gone.
  struct Life {
    AdmobController* self = nullptr;
  };
  /// Called on the network's thread: hands `work` to the main thread, where it runs if this
  /// object is still there by then.
  struct Poster {
    qv::MainThreadDispatcher* queue = nullptr;
    std::weak_ptr<Life> life;
    void operator()(std::function<void(AdmobController&)> work) const;
  };
  Poster poster() const { return {mainThread_, life_}; }
  void onAdsInitialized();
  /// Either interstitial closed.
  void interstitialClosed();

  qv::MainThreadDispatcher* mainThread_ = nullptr;
  std::shared_ptr<Life> life_;
  bool initStarted_ = false;
};

}  // namespace Wux
