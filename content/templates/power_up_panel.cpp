/*
 * Assembles the hidden power-up pop-up: a dimmed root carrying a PowerUpUI, and on its plate the
 * level text, the coin balance, two cards and the bottom buttons. Taps go from a button through
 * wire() to a PowerUpUI member function, while the component gets pointers to the texts and price
 * buttons. The coins screen and loading overlay are linked last, if the caller already has them.
 */
#include "content/templates/power_up_panel.h"

#include <string>

#include "content/templates/animated_panel.h"
#include "content/templates/older_flow_pieces.h"
#include "content/templates/ui_pieces.h"
#include "game/services/vantro_ads_manager.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

constexpr Vec2 kPanelSize{860, 600};
constexpr Color kGold = Color::hex(0xffd95a);

using Handler = void (Wux::PowerUpUI::*)();

// Takes the handler as a member pointer and holds the panel by handle, so a tap that comes after
// the panel is gone does nothing.
void wire(Button& button, Wux::PowerUpUI& panel, Handler handler) {
  Handle<Wux::PowerUpUI> self(panel);
  button.onClick.add([self, handler] {
    if (Wux::PowerUpUI* p = self.get()) (p->*handler)();
  });
}

/// One power-up: a card with its picture and name, and the price button that buys it.
Button& card(Engine& engine, Transform& panel, const char* name, const char* title, const char* art, float x) {
  // The plate is named with "Card" at the end ("DoublePunchCard"), which leaves the bare name to
  // the price button. At x -190 and 190 with a width of 340, the two cards stand 40 apart.
  GameObject& plate = uiElement(engine, panel, std::string(name) + "Card", {340, 290}, {x, 20});
  slicedPlate(plate, "plate", Color(0, 0, 0, 0.3f)).raycastTarget = false;
  picture(engine, plate.transform(), "Art", art, {120, 120}, {0, 68});
  label(engine, plate.transform(), "Name", title, 28, {320, 40}, {0, -14});
  label(engine, plate.transform(), "Effect", "2x damage, one fight", 20, {320, 30}, {0, -46},
        Color::hex(0xd8dcf0));
  return pictureButton(engine, plate.transform(), name, Wux::PowerUpUI::kPriceIcon, {84, 84}, {0, -104});
}

}  // namespace

Wux::PowerUpUI& buildPowerUpPanel(Engine& engine, Transform& canvas, Wux::InAppUI* coinsScreen,
                                  Wux::LoadingScene* loadingOverlay) {
  return engine.build([&]() -> Wux::PowerUpUI& {
    GameObject& panel = popupPanel(engine, canvas, "PowerUpUI", kPanelSize);
    GameObject& root = panel.transform().parent()->gameObject();
    auto& ui = root.addComponent<Wux::PowerUpUI>();
    Transform& p = panel.transform();
    // Positions count from the panel's centre, so the top edge is at 600 / 2 = 300 and the bottom
    // at -300. Back, at x -430 + 58 = -372 and 76 wide, ends 20 inside the left edge.
    const float top = kPanelSize.y / 2;

    wire(pictureButton(engine, p, "Back", "icon-back", {76, 76}, {-kPanelSize.x / 2 + 58, top - 58}), ui,
         &Wux::PowerUpUI::backButtonClicked);
    label(engine, p, "Title", "POWER-UPS", 46, {460, 64}, {0, top - 52});
    ui.levelLabel = &label(engine, p, "Level", "", 28, {300, 40}, {0, top - 102}, kGold);

    // The balance, with the coins screen's "+" at its end.
    GameObject& wallet = uiElement(engine, p, "Wallet", {210, 60}, {kPanelSize.x / 2 - 140, top - 58});
    slicedPlate(wallet, "plate", Color(0, 0, 0, 0.35f)).raycastTarget = false;
    picture(engine, wallet.transform(), "CoinIcon", "coin", {44, 44}, {-76, 0});
    // Left-aligned in a box from -59 to 51, so the number keeps its start beside the coin and
    // grows towards the plus button, which begins at 54.
    Text& balance = label(engine, wallet.transform(), "Balance", "", 30, {110, 50}, {-4, 0}, kGold);
    balance.alignment = TextAnchor::MiddleLeft;
    ui.coins = &balance;
    wire(pictureButton(engine, wallet.transform(), "Coins", "icon-plus", {48, 48}, {78, 0}), ui,
         &Wux::PowerUpUI::inAppButtonClicked);

    Button& punch = card(engine, p, "DoublePunch", "DOUBLE PUNCH", "punch-2x", -190);
    Button& kick = card(engine, p, "DoubleKick", "DOUBLE KICK", "kick-2x", 190);
    ui.punchBtn = &punch;
    ui.kickBtn = &kick;
    wire(punch, ui, &Wux::PowerUpUI::doublePunchButtonClicked);
    wire(kick, ui, &Wux::PowerUpUI::doubleKickButtonClicked);

    // The amount comes from the ads manager's constant, so the caption follows a change of the
    // reward. The leading spaces make room for the video icon laid over the button's left part.
    Button& video = captionButton(engine, p, "WatchVideo", "button-secondary",
                                  "   +" + std::to_string(Wux::VantroAdsManager::kRewardCoins) + " VIDEO", 26,
                                  {300, 84}, {-190, -top + 72});
    picture(engine, video.transform(), "Icon", "icon-video", {48, 48}, {-108, 0});
    wire(video, ui, &Wux::PowerUpUI::watchVideoButtonClicked);
    wire(captionButton(engine, p, "Start", "button-primary", "START", 40, {300, 96}, {190, -top + 72}), ui,
         &Wux::PowerUpUI::startGameButtonClicked);

    // A null argument leaves the component's field as it was instead of overwriting it.
    if (coinsScreen) ui.inAppUi = coinsScreen;
    if (loadingOverlay) ui.loadingUI = &loadingOverlay->transform();
    animatedPanel(root);
    root.setActive(false);
    return ui;
  });
}

}  // namespace qv::content
