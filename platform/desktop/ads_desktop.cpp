#include "platform/desktop/ads_desktop.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/input.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace qv {
namespace {

constexpr Color kBackdrop = Color::hex(0x101226, 0.97f);
constexpr Color kStrip = Color::hex(0xf2f2f2);
constexpr Color kStripText = Color::hex(0x2c3566);
constexpr Color kGold = Color::hex(0xffd95a);
constexpr Color kMuted = Color::hex(0xb9bde6);

/// Canvas units per density-independent pixel of a banner: a phone held sideways is about 360
/// such pixels tall, the canvas 720 units.
constexpr float kUnitsPerDp = 2.0f;

Text& addText(Engine& engine, Transform& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 position,
              float fontSize, bool bold, Color color, std::string text = {}) {
  GameObject& o = engine.createObject(name, &parent);
  o.addComponent<RectTransform>().place(anchor, size, position);
  Text& t = o.addComponent<Text>();
  t.text = std::move(text);
  t.fontSize = fontSize;
  t.bold = bold;
  t.color = color;
  return t;
}

}  // namespace

DesktopAds::Options DesktopAds::optionsFrom(const Settings& settings) {
  Options o;
  o.fillRate = std::clamp(settings.getNumber("ads.fill_rate", o.fillRate), 0.0, 1.0);
  o.loadDelay = std::max(0.0, settings.getNumber("ads.load_delay_ms", o.loadDelay * 1000) / 1000);
  o.interstitialSeconds = std::max(0.0, settings.getNumber("ads.interstitial_seconds", o.interstitialSeconds));
  o.rewardedSeconds = std::max(0.0, settings.getNumber("ads.rewarded_seconds", o.rewardedSeconds));
  return o;
}

DesktopAds::DesktopAds(Engine& engine, Options options) : engine_(engine), options_(options) {
  AdNetwork::Options net;
  net.autoAnswer = !options.answersFromReplay;
  net.drawsOnLoad = options.answersFromReplay;
  net.heldDelivery = true;
  net.loadDelay = options.loadDelay;
  net.fillRate = options.fillRate;
  network_ = std::make_shared<AdNetwork>(net);
  installAdClient(network_);
  engine_.addSystem(*this, SystemPriority::Services);
}

DesktopAds::~DesktopAds() {
  engine_.removeSystem(*this);
  uninstallAdClient(network_.get());
  // Their close button calls back here.
  dropBanner();
  dropFullScreen();
}

Button* DesktopAds::closeButton() const {
  if (!full_.close || !full_.close->activeSelf()) return nullptr;
  return full_.close->getComponent<Button>();
}

void DesktopAds::beginFrame(Engine&) {
  // What came due since the last frame lands now; what the game posts runs in this frame.
  network_->flush();
  syncFullScreen();
  syncBanner();
}

void DesktopAds::animate(Engine& engine, double) {
  if (closeButton() && Input::of(engine).keyDown(Key::Escape)) closeFullScreen();
}

void DesktopAds::sceneUnloaded(Engine&) {
  banner_ = {};
  full_ = {};
}

// --- banner -----------------------------------------------------------------------------------

void DesktopAds::syncBanner() {
  // The newest banner that the game shows and that has an ad.
  std::optional<AdNetwork::AdInfo> shown;
  for (const AdNetwork::AdInfo& ad : network_->ads())
    if (ad.format == AdFormat::Banner && ad.visible && ad.state == AdState::Loaded) shown = ad;
  if (!shown) {
    dropBanner();
    return;
  }
  if (banner_.root && banner_.adId == shown->id) return;
  dropBanner();
  buildBanner(*shown);
}

void DesktopAds::buildBanner(const AdNetwork::AdInfo& ad) {
  GameObject& root = engine_.createObject("AdBanner");
  root.addComponent<Canvas>().sortOrder = kBannerSortOrder;
  GameObject& strip = engine_.createObject("Strip", &root.transform());
  const bool top = ad.position == AdPosition::Top;
  const Vec2 anchor{0.5f, top ? 1.0f : 0.0f};
  strip.addComponent<RectTransform>().place(anchor,
                                            {static_cast<float>(ad.size.width) * kUnitsPerDp,
                                             static_cast<float>(ad.size.height) * kUnitsPerDp});
  strip.addComponent<Image>().color = kStrip;
  GameObject& label = engine_.createObject("Label", &strip.transform());
  label.addComponent<RectTransform>().stretch();
  Text& text = label.addComponent<Text>();
  text.text = AdSampleUnits::isSample(ad.unitId) ? "Test ad" : "Advertisement";
  text.fontSize = 30;
  text.bold = true;
  text.color = kStripText;
  banner_ = {&root, ad.id};
}

void DesktopAds::dropBanner() {
  if (banner_.root) engine_.destroy(*banner_.root);
  banner_ = {};
}

// --- full-screen ads ------------------------------------------------------------------------------

void DesktopAds::syncFullScreen() {
  std::optional<AdNetwork::AdInfo> ad = network_->fullScreen();
  if (!ad) {
    dropFullScreen();
    return;
  }
  if (!full_.root || full_.adId != ad->id) {
    dropFullScreen();
    buildFullScreen(*ad);
  }
  updateCountdown();
}

void DesktopAds::buildFullScreen(const AdNetwork::AdInfo& ad) {
  GameObject& root = engine_.createObject("AdFullScreen");
  root.addComponent<Canvas>().sortOrder = kFullScreenSortOrder;
  // The backdrop is a pointer target, so taps never reach the game below.
  GameObject& backdrop = engine_.createObject("Backdrop", &root.transform());
  backdrop.addComponent<RectTransform>().stretch();
  backdrop.addComponent<Image>().color = kBackdrop;
  Transform& t = backdrop.transform();

  const bool rewarded = ad.format == AdFormat::Rewarded;
  addText(engine_, t, "Label", {0.5f, 1}, {900, 60}, {0, -70}, 30, true, kGold,
          AdSampleUnits::isSample(ad.unitId) ? "Test ad" : "Advertisement");
  addText(engine_, t, "Headline", {0.5f, 0.5f}, {1000, 100}, {0, 60}, 64, true, Color::white(),
          rewarded ? "Rewarded video" : "Interstitial");
  Text& countdown = addText(engine_, t, "Countdown", {0.5f, 0.5f}, {1000, 60}, {0, -40}, 32, false, kMuted);

  GameObject& bar = engine_.createObject("Progress", &t);
  bar.addComponent<RectTransform>().place({0.5f, 0}, {900, 16}, {0, 80});
  bar.addComponent<Image>().color = Color::white().withAlpha(0.15f);
  GameObject& fill = engine_.createObject("Fill", &bar.transform());
  fill.addComponent<RectTransform>().stretch();
  Image& progress = fill.addComponent<Image>();
  progress.color = kGold;
  progress.type = Image::Type::Filled;
  progress.fillAmount = 0;

  GameObject& close = engine_.createObject("Close", &t);
  close.addComponent<RectTransform>().place({1, 1}, {84, 84}, {-36, -36}, Vec2{1, 1});
  Image& icon = close.addComponent<Image>();
  if (auto sprite = engine_.resources().find<Sprite>("icon-close")) {
    icon.sprite = sprite;
  } else {
    icon.color = Color::white().withAlpha(0.2f);
    addText(engine_, close.transform(), "X", {0.5f, 0.5f}, {84, 84}, {}, 40, true, Color::white(), "X");
  }
  close.addComponent<Button>().onClick.add([this] { closeFullScreen(); });

  full_ = {};
  full_.root = &root;
  full_.adId = ad.id;
  full_.rewarded = rewarded;
  full_.shownAt = engine_.time().unscaledTime();
  full_.countdown = &countdown;
  full_.progress = &progress;
  full_.close = &close;
}

void DesktopAds::updateCountdown() {
  if (!full_.root) return;
  const double length = full_.rewarded ? options_.rewardedSeconds : options_.interstitialSeconds;
  const double elapsed = engine_.time().unscaledTime() - full_.shownAt;
  const double left = length - elapsed;
  const int seconds = static_cast<int>(std::ceil(std::max(0.0, left)));
  full_.progress->fillAmount = length > 0 ? static_cast<float>(std::clamp(elapsed / length, 0.0, 1.0)) : 1.0f;
  if (full_.rewarded) {
    // The reward is reported once, when the video reaches its end; closing earlier forfeits it.
    if (left <= 0) network_->earnReward();
    full_.countdown->text = left > 0 ? "Reward in " + std::to_string(seconds) + " s" : "Reward earned";
    full_.close->setActive(true);
  } else {
    full_.countdown->text = left > 0 ? "You can close this ad in " + std::to_string(seconds) + " s" : "";
    full_.close->setActive(left <= 0);
  }
}

void DesktopAds::closeFullScreen() {
  network_->closeFullScreen();
  dropFullScreen();
}

void DesktopAds::dropFullScreen() {
  if (full_.root) engine_.destroy(*full_.root);
  full_ = {};
}

}  // namespace qv
