/*
 * Builds the coins screen in code and keeps it current while it is open. build() creates the
 * objects and fills the handles that refresh() later reads. refresh() runs on enabling and on each
 * update, copying the balance from GameStateManager and swapping the video button with its note as
 * videos load and run out. The back button only deactivates the root, so the same screen can be
 * opened again.
 */
#include "game/ui/in_app_ui.h"

#include <string>

#include "game/services/vantro_ads_manager.h"
#include "game/state/game_state_manager.h"
#include "game/ui/constants.h"
#include "platform/ui.h"

namespace Wux {
namespace {

constexpr qv::Color kDim = qv::Color::hex(0x000000, 0.6f);
constexpr qv::Color kGold = qv::Color::hex(0xffd95a);
constexpr qv::Color kOutline = qv::Color::hex(0x241634);

/// An image with the named sprite, or a plain rectangle of `fallback` when there is no such sprite.
qv::Image& addImage(qv::GameObject& o, const char* sprite, qv::Color fallback) {
  qv::Image& image = o.addComponent<qv::Image>();
  if (auto s = o.engine().resources().find<qv::Sprite>(sprite)) {
    image.sprite = s;
    // Slicing needs a border to cut along; a sprite without one keeps the image's default type.
    if (!s->border.zero()) image.type = qv::Image::Type::Sliced;
  } else {
    image.color = fallback;
  }
  return image;
}

// The label stretches over its parent, so its place and size are decided by the object it is
// attached to.
qv::Text& addLabel(qv::Engine& engine, qv::Transform& parent, const char* name, std::string text, float size) {
  qv::GameObject& o = engine.createObject(name, &parent);
  o.addComponent<qv::RectTransform>().stretch();
  qv::Text& t = o.addComponent<qv::Text>();
  t.text = std::move(text);
  t.fontSize = size;
  t.bold = true;
  t.outlineColor = kOutline;
  return t;
}

}  // namespace

void InAppUI::watchVideo() { VantroAdsManager::shared().showRewardedVideo(); }

void InAppUI::backButton() { gameObject().setActive(false); }

void InAppUI::refresh() {
  if (coins) coins->text = std::to_string(GameStateManager::instance().coins);
  // Without a button there is nothing to swap, so the note is left as it is too.
  if (!btnVideoAd) return;
  qv::GameObject& button = btnVideoAd->gameObject();
  const bool loaded = VantroAdsManager::shared().isRewardedVideLoaded();
  if (!button.activeSelf() && loaded) {
    button.setActive(true);
  } else if (button.activeSelf() && !loaded) {
    button.setActive(false);
  }
  // Button and note must be opposites, so equal flags mean the note is out of step. When a video
  // loads, the button turns active while the note still is; the flags match and the note is
  // switched off. Once they differ, no further call is made.
  if (qv::GameObject* note = noVideoNote.get(); note && note->activeSelf() == button.activeSelf())
    note->setActive(!button.activeSelf());
}

InAppUI& InAppUI::build(qv::Engine& engine, qv::Transform& canvas, bool shown) {
  return engine.build([&]() -> InAppUI& {
    qv::GameObject& root = engine.createObject("InAppUI", &canvas);
    root.addComponent<qv::RectTransform>().stretch();
    // The dimmed backdrop takes the taps, so the menu below does not react while it is open.
    root.addComponent<qv::Image>().color = kDim;
    // Added before the children so that their click handlers can capture the screen and its
    // handles can be filled as each child is created.
    InAppUI& screen = root.addComponent<InAppUI>();

    qv::GameObject& panel = engine.createObject("Panel", &root.transform());
    panel.addComponent<qv::RectTransform>().place({0.5f, 0.5f}, {620, 440});
    addImage(panel, "panel", qv::Color::hex(0x1b1f3b));

    qv::GameObject& title = engine.createObject("Title", &panel.transform());
    title.addComponent<qv::RectTransform>().place({0.5f, 1}, {500, 70}, {0, -30});
    qv::Text& titleText = title.addComponent<qv::Text>();
    titleText.text = "Coins";
    titleText.fontSize = 44;
    titleText.bold = true;
    titleText.outlineColor = kOutline;

    qv::GameObject& icon = engine.createObject("CoinIcon", &panel.transform());
    icon.addComponent<qv::RectTransform>().place({0.5f, 0.5f}, {64, 64}, {-110, 50});
    addImage(icon, "coin", kGold).preserveAspect = true;

    qv::GameObject& balance = engine.createObject("Balance", &panel.transform());
    balance.addComponent<qv::RectTransform>().place({0.5f, 0.5f}, {260, 70}, {40, 50});
    qv::Text& coinsText = balance.addComponent<qv::Text>();
    coinsText.fontSize = 52;
    coinsText.bold = true;
    coinsText.color = kGold;
    coinsText.outlineColor = kOutline;
    coinsText.alignment = qv::TextAnchor::MiddleLeft;
    screen.coins = &coinsText;

    qv::GameObject& video = engine.createObject("WatchVideo", &panel.transform());
    video.addComponent<qv::RectTransform>().place({0.5f, 0}, {380, 96}, {0, 50});
    addImage(video, "button-primary", qv::Color::hex(0xe0482b));
    qv::Button& videoButton = video.addComponent<qv::Button>();
    // The amount comes from the ads manager's constant, so the label follows when that constant
    // changes.
    addLabel(engine, video.transform(), "Label",
             "Watch video +" + std::to_string(VantroAdsManager::kRewardCoins), 32);
    // The reference capture relies on the button living under the screen's own root object.
    videoButton.onClick.add([&screen] { screen.watchVideo(); });
    screen.btnVideoAd = &videoButton;
    // Hidden until a video is loaded.
    video.setActive(false);
    qv::GameObject& note = engine.createObject("NoVideo", &panel.transform());
    // Anchor, offset and height match the video button, so the note appears in its place; only the
    // width differs, 540 against 380.
    note.addComponent<qv::RectTransform>().place({0.5f, 0}, {540, 96}, {0, 50});
    qv::Text& noteText = addLabel(engine, note.transform(), "Label", Constants::TXT_NO_VIDEO, 26);
    noteText.color = qv::Color::hex(0xc9cbe8);
    noteText.raycastTarget = false;
    screen.noVideoNote = &note;

    qv::GameObject& back = engine.createObject("Close", &panel.transform());
    back.addComponent<qv::RectTransform>().place({0, 1}, {80, 80}, {20, -20}, qv::Vec2{0, 1});
    addImage(back, "icon-back", qv::Color::hex(0x4a5a9a));
    back.addComponent<qv::Button>().onClick.add([&screen] { screen.backButton(); });

    // Set last, when the handles that refresh() reads have been filled.
    root.setActive(shown);
    return screen;
  });
}

}  // namespace Wux
