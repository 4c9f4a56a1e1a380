// The advertising network's client as the game sees it: initialise it once, create a banner
// view, interstitials and rewarded ads for ad-unit ids, load them with an (empty) request, ask
// whether they are loaded, show and hide them, and hear what happens to them.
//
// Threads. Every call may be made from any thread. Everything the network reports (the end of
// initialisation, loaded, failed to load, closed, reward earned) arrives on the network's own
// thread, never on the main thread: a listener that touches game state or the screen posts its
// work to the main-thread dispatcher.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

enum class AdFormat { Banner, Interstitial, Rewarded };

/// "banner", "interstitial" or "rewarded".
const char* adFormatName(AdFormat format);

/// What an ad object is doing. An ad may be loaded again after it closed or failed.
enum class AdState { Created, Loading, Loaded, Failed, Showing, Closed };

/// "created", "loading", "loaded", "failed", "showing" or "closed".
const char* adStateName(AdState state);

/// A request for an ad. The game asks with an empty one: no keywords, no targeting.
struct AdRequest {};

/// Why a load failed, as the network words it.
struct AdError {
  std::string message;
};

/// What the network says a finished rewarded ad is worth (the game pays its own amount).
struct AdReward {
  std::string type;
  double amount = 0;
};

/// A banner's size in density-independent pixels.
struct AdSize {
  int width = 320, height = 50;
  /// The standard banner, 320×50.
  static constexpr AdSize banner() { return {320, 50}; }
};

enum class AdPosition { Bottom, Top };

/// The sample ad units the network publishes for test builds: they always fill, with test ads.
namespace AdSampleUnits {
inline constexpr std::string_view kBanner = "qv-sample/banner-0001";
inline constexpr std::string_view kInterstitial = "qv-sample/interstitial-0001";
inline constexpr std::string_view kRewarded = "qv-sample/rewarded-0001";
/// True for any of the three.
bool isSample(std::string_view unitId);
}  // namespace AdSampleUnits

/// Listeners of one kind of report of one ad object, called on the network's thread in the
/// order they were added. Adding or removing is safe from any thread; a listener removed
/// while a report is being delivered may still get that one report.
template <class... Args>
class AdListeners {
 public:
  using Handler = std::function<void(Args...)>;
  int add(Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_.push_back({++nextId_, std::move(handler)});
    return nextId_;
  }
  void remove(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }
  /// Network side: calls every listener, outside the lock so that they may subscribe.
  void raise(Args... args) const {
    std::vector<Entry> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = handlers_;
    }
    for (const Entry& e : snapshot)
      if (e.fn) e.fn(args...);
  }

 private:
  struct Entry {
    int id;
    Handler fn;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> handlers_;
  int nextId_ = 0;
};

/// One ad object, made by the client for one ad unit. Dropping the last reference removes it
/// (a banner disappears from the screen); reports still on their way to it are dropped.
class Ad {
 public:
  virtual ~Ad() = default;
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;

  virtual AdFormat format() const = 0;
  virtual const std::string& unitId() const = 0;
  virtual AdState state() const = 0;

  /// Asks the network for an ad; the answer is onLoaded or onFailedToLoad. A request while one
  /// is on its way joins it; one while an ad is loaded is answered at once with onLoaded; one
  /// while the ad is on screen is refused with a warning line.
  virtual void loadAd(const AdRequest& request) = 0;
  /// An ad is loaded and has not been shown yet (a banner: it has an ad to show).
  virtual bool isLoaded() const = 0;

  AdListeners<> onLoaded;
  AdListeners<const AdError&> onFailedToLoad;

 protected:
  Ad() = default;
};

/// A strip at the top or bottom of the screen. It is made hidden and shows its ad once shown
/// and loaded.
class BannerView : public Ad {
 public:
  AdFormat format() const override { return AdFormat::Banner; }
  virtual AdSize size() const = 0;
  virtual AdPosition position() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  /// Shown (whether or not an ad has arrived yet).
  virtual bool isVisible() const = 0;
};

/// A full-screen ad: show() puts a loaded one on screen; onClosed follows when the user closes
/// it, after which it is no longer loaded.
class InterstitialAd : public Ad {
 public:
  AdFormat format() const override { return AdFormat::Interstitial; }
  /// Shows the loaded ad; nothing when none is loaded or another full-screen ad is up.
  virtual void show() = 0;
  AdListeners<> onClosed;
};

/// A full-screen video that pays a reward when it ran to its end: onRewardEarned comes before
/// onClosed, and not at all when the user closed the video early.
class RewardedAd : public Ad {
 public:
  AdFormat format() const override { return AdFormat::Rewarded; }
  virtual void show() = 0;
  AdListeners<> onClosed;
  AdListeners<const AdReward&> onRewardEarned;
};

/// The network's client.
class AdClient {
 public:
  virtual ~AdClient() = default;
  /// Starts the client; `onComplete` runs once, on the network's thread, when it is ready. A
  /// client that cannot start never calls it.
  virtual void initialize(std::function<void()> onComplete) = 0;
  virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
  virtual std::shared_ptr<RewardedAd> createRewarded(const std::string& unitId) = 0;
};

/// The process-wide client. Until a backend installs one it is a client that never finishes
/// initialising and whose ads never load, so the game runs without ads.
AdClient& adClient();
/// Puts a client in place (the desktop's network stand-in, the headless one); resetAllSingletons()
/// removes it. An empty pointer puts the client without ads back.
void installAdClient(std::shared_ptr<AdClient> client);
/// Removes `client` if it is the one installed (a backend going away).
void uninstallAdClient(const AdClient* client);

}  // namespace qv
