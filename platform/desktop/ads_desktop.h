// The desktop's stand-in for the ad network: it answers loads after a short delay with a chance
// of fill (drawn from the game's seeded generator, so a run with a seed repeats), shows the banner as a strip at the bottom of the window and full-screen ads as
// overlays with a countdown and a close button, and pays a rewarded video only when it ran to
// its end. Reports arrive on the network's own thread, as a phone's would, but only while the
// frame's first step waits for them: answers that came due land there, at a known point.
//
// The overlays are UI objects on canvases above the game's (the UI system draws them and routes
// their taps, and they keep the taps from the screens below). Escape closes a full-screen ad
// whenever its close button is offered.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/services/ads_network.h"
#include "platform/engine.h"

namespace qv {

class Button;
class Image;
class Settings;
class Text;

class DesktopAds : public EngineSystem {
 public:
  struct Options {
    double fillRate = 0.9;            // chance that a load is filled (sample units always are)
    double loadDelay = 1.5;           // seconds until a load or the initialisation is answered
    double interstitialSeconds = 5;   // until an interstitial may be closed
    double rewardedSeconds = 15;      // the length of a rewarded video
    /// A replay's: loads are answered from its file (the fill chance is still drawn as a load
    /// is asked for, so that the game's generator stays in step).
    bool answersFromReplay = false;
  };
  /// From "ads.fill_rate" (0 … 1), "ads.load_delay_ms", "ads.interstitial_seconds" and
  /// "ads.rewarded_seconds"; values out of range are clamped.
  static Options optionsFrom(const Settings& settings);

  static constexpr int kBannerSortOrder = 900;
  static constexpr int kFullScreenSortOrder = 1000;

  /// Makes the network, installs it as the process-wide ad client and joins the engine's frame.
  DesktopAds(Engine& engine, Options options);
  /// Leaves the frame, uninstalls the client and stops the network's thread.
  ~DesktopAds() override;
  DesktopAds(const DesktopAds&) = delete;
  DesktopAds& operator=(const DesktopAds&) = delete;

  AdNetwork& network() { return *network_; }

  /// The overlays now on screen (none when nothing shows).
  GameObject* bannerObject() const { return banner_.root; }
  GameObject* fullScreenObject() const { return full_.root; }
  /// The full-screen ad's close button, while it is offered.
  Button* closeButton() const;

  /// Step 1: the overlays follow the network (a shown banner, the ad on screen, the countdown).
  void beginFrame(Engine& engine) override;
  /// Step 5: Escape closes the ad on screen when it may be closed.
  void animate(Engine& engine, double dt) override;
  /// Step 9: a new scene took the overlays with the old one; they are made again next frame.
  void sceneUnloaded(Engine& engine) override;

 private:
  struct BannerOverlay {
    GameObject* root = nullptr;
    std::uint64_t adId = 0;
  };
  struct FullScreenOverlay {
    GameObject* root = nullptr;
    std::uint64_t adId = 0;
    bool rewarded = false;
    double shownAt = 0;  // real seconds
    Text* countdown = nullptr;
    Image* progress = nullptr;
    GameObject* close = nullptr;
  };

  void syncBanner();
  void syncFullScreen();
  void buildBanner(const AdNetwork::AdInfo& ad);
  void buildFullScreen(const AdNetwork::AdInfo& ad);
  void updateCountdown();
  void closeFullScreen();
  void dropBanner();
  void dropFullScreen();

  Engine& engine_;
  Options options_;
  std::shared_ptr<AdNetwork> network_;
  BannerOverlay banner_;
  FullScreenOverlay full_;
};

}  // namespace qv
