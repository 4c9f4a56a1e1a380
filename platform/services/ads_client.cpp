/*
 * Gives the program one current ad client, held in a singleton slot, with a silent default for
 * when no backend is installed. adClient() fills an empty slot with that default on demand, so
 * callers need no null check; installing replaces the client, and uninstalling empties the slot
 * until the next adClient() call. The default's ad objects record the calls made on them but raise
 * no events.
 */
#include <memory>
#include <utility>

#include "platform/ads.h"
#include "platform/singleton.h"

namespace qv {
namespace {

/// An ad object of the client without ads: it takes requests and never answers them.
template <class Base>
class SilentAd final : public Base {
 public:
  explicit SilentAd(std::string unit) : unit_(std::move(unit)) {}
  const std::string& unitId() const override { return unit_; }
  AdState state() const override { return state_; }
  // Nothing in this class moves the state on from Loading, so a caller that waits for isLoaded()
  // or an event simply goes on waiting.
  void loadAd(const AdRequest&) override { state_ = AdState::Loading; }
  bool isLoaded() const override { return false; }
  void show() override {}

 private:
  std::string unit_;
  AdState state_ = AdState::Created;
};

class SilentBanner final : public BannerView {
 public:
  SilentBanner(std::string unit, AdSize size, AdPosition position)
      : unit_(std::move(unit)), size_(size), position_(position) {}
  const std::string& unitId() const override { return unit_; }
  AdState state() const override { return state_; }
  void loadAd(const AdRequest&) override { state_ = AdState::Loading; }
  bool isLoaded() const override { return false; }
  AdSize size() const override { return size_; }
  AdPosition position() const override { return position_; }
  // Nothing is drawn; the flag only keeps isVisible() in step with show() and hide().
  void show() override { visible_ = true; }
  void hide() override { visible_ = false; }
  bool isVisible() const override { return visible_; }

 private:
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  AdState state_ = AdState::Created;
  bool visible_ = false;
};

/// No network at all: initialisation never completes, so the game never asks to show an ad.
class SilentAdClient final : public AdClient {
 public:
  void initialize(std::function<void()>) override {}
  std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position) override {
    return std::make_shared<SilentBanner>(unitId, size, position);
  }
  std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override {
    return std::make_shared<SilentAd<InterstitialAd>>(unitId);
  }
  std::shared_ptr<RewardedAd> createRewarded(const std::string& unitId) override {
    return std::make_shared<SilentAd<RewardedAd>>(unitId);
  }
};

/// The installed client; shared so that a backend can keep its network alive past a reset.
struct InstalledAdClient {
  std::shared_ptr<AdClient> client;
};

}  // namespace

const char* adFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
  }
  // Reached only by a value outside the enumerators, for instance one cast from a number.
  return "banner";
}

const char* adStateName(AdState state) {
  switch (state) {
    case AdState::Created: return "created";
    case AdState::Loading: return "loading";
    case AdState::Loaded: return "loaded";
    case AdState::Failed: return "failed";
    case AdState::Showing: return "showing";
    case AdState::Closed: return "closed";
  }
  return "created";
}

bool AdSampleUnits::isSample(std::string_view unitId) {
  return unitId == kBanner || unitId == kInterstitial || unitId == kRewarded;
}

AdClient& adClient() {
  InstalledAdClient& slot = Singleton<InstalledAdClient>::instance();
  if (!slot.client) slot.client = std::make_shared<SilentAdClient>();
  // The slot keeps the ownership. A later install or uninstall can destroy this client, so call
  // adClient() again rather than storing the reference.
  return *slot.client;
}

// A null client leaves the slot empty, and the next adClient() call puts a new silent client
// there.
void installAdClient(std::shared_ptr<AdClient> client) { Singleton<InstalledAdClient>::instance().client = std::move(client); }

// Clears the slot only if it still holds this very client. If A is installed, then B, and A is
// uninstalled afterwards, B stays in place.
void uninstallAdClient(const AdClient* client) {
  InstalledAdClient* slot = Singleton<InstalledAdClient>::get();
  if (slot && slot->client.get() == client) slot->client.reset();
}

}  // namespace qv
