#include "content/scenes/older_main_screen.h"

#include <string>

#include "content/scenes/main_screen.h"
#include "content/templates/animated_panel.h"
#include "content/templates/level_grid.h"
#include "content/templates/older_flow_pieces.h"
#include "content/templates/older_settings_panel.h"
#include "content/templates/power_up_panel.h"
#include "content/templates/ui_pieces.h"
#include "game/services/vantro_ads_manager.h"
#include "game/ui/in_app_ui.h"
#include "game/ui/loading_scene.h"
#include "game/ui/older_main_menu.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

constexpr Color kGold = Color::hex(0xffd95a);

using Handler = void (Wux::MainMenu::*)();

void wire(Button& button, Wux::MainMenu& menu, Handler handler) {
  Handle<Wux::MainMenu> self(menu);
  button.onClick.add([self, handler] {
    if (Wux::MainMenu* m = self.get()) (m->*handler)();
  });
}

GameObject& canvasObject(Engine& engine, const char* name, int sortOrder) {
  GameObject& o = engine.createObject(name);
  o.setLayer(Layers::UI);
  o.addComponent<Canvas>().sortOrder = sortOrder;
  o.addComponent<RectTransform>().stretch();
  return o;
}

/// The menu itself: the title, the balance with "Coins", "Settings", the big "Play", and
/// "RateUs", "Email" and "Video" under it.
Wux::MainMenu& buildMenu(Engine& engine, Transform& canvas) {
  GameObject& root = engine.createObject("MainMenu", &canvas);
  root.setLayer(Layers::UI);
  root.addComponent<RectTransform>().stretch();
  auto& background = root.addComponent<Image>();
  if (!background.setSprite("menu-background")) background.color = Color::hex(0x1b1f3b);
  auto& menu = root.addComponent<Wux::MainMenu>();
  Transform& r = root.transform();

  Text& title = label(engine, r, "Title", "QOVLAN", 56, {420, 70}, {-410, 300});
  title.alignment = TextAnchor::MiddleLeft;
  Text& mode = label(engine, r, "Mode", "LEVEL MODE", 28, {420, 40}, {-410, 248}, kGold);
  mode.alignment = TextAnchor::MiddleLeft;

  GameObject& wallet = uiElement(engine, r, "Wallet", {230, 56}, {485, 308});
  slicedPlate(wallet, "plate", Color(0, 0, 0, 0.35f)).raycastTarget = false;
  picture(engine, wallet.transform(), "CoinIcon", "coin", {42, 42}, {-86, 0});
  Text& balance = label(engine, wallet.transform(), "Balance", "", 30, {120, 48}, {-6, 0}, kGold);
  balance.alignment = TextAnchor::MiddleLeft;
  menu.coins = &balance;
  wire(pictureButton(engine, wallet.transform(), "Coins", "icon-plus", {46, 46}, {88, 0}), menu,
       &Wux::MainMenu::showInAppUI);
  wire(pictureButton(engine, r, "Settings", "icon-settings", {60, 60}, {322, 308}), menu,
       &Wux::MainMenu::showSettings);

  // The two sides of the fight, facing each other across the buttons.
  picture(engine, r, "FighterPortrait", "portrait-fighter-1", {230, 230}, {-485, -40});
  picture(engine, r, "OpponentPortrait", "portrait-opponent-1", {230, 230}, {485, -40}).transform().localScale = {-1, 1,
                                                                                                              1};

  wire(captionButton(engine, r, "Play", "button-primary", "PLAY", 60, {400, 124}, {0, 30}), menu,
       &Wux::MainMenu::playButton);
  wire(captionButton(engine, r, "RateUs", "button-secondary", "RATE US", 28, {210, 80}, {-235, -120}), menu,
       &Wux::MainMenu::showRateUs);
  wire(captionButton(engine, r, "Email", "button-secondary", "FEEDBACK", 28, {210, 80}, {0, -120}), menu,
       &Wux::MainMenu::sendEmail);
  Button& video = captionButton(engine, r, "Video", "button-secondary",
                                "  +" + std::to_string(Wux::VantroAdsManager::kRewardCoins), 28, {210, 80},
                                {235, -120});
  picture(engine, video.transform(), "Icon", "icon-video", {50, 50}, {-62, 0});
  wire(video, menu, &Wux::MainMenu::showVideoAd);
  return menu;
}

void buildOlderMainScreen(Engine& engine) {
  // The run's services, once per run whichever main screen comes first.
  placeRunServices(engine);
  engine.build([&] {
    // The pop-ups come first, on a canvas drawn above the menu's: a script's tap by name finds
    // an open panel's "Coins" or "Close" before a covered button of the same name.
    GameObject& popups = canvasObject(engine, "Popups", 10);
    Transform& p = popups.transform();
    Wux::LevelManager& grid = buildLevelGrid(engine, p);
    Wux::PowerUpUI& powerUps = buildPowerUpPanel(engine, p);
    Wux::Settings& settings = buildOlderSettingsPanel(engine, p);
    Wux::InAppUI& coinsScreen = Wux::InAppUI::build(engine, p);
    Wux::LoadingScene& loading = buildLoadingOverlay(engine, p);
    grid.powerUI = &powerUps;
    powerUps.inAppUi = &coinsScreen;
    powerUps.loadingUI = &loading.transform();

    GameObject& menuCanvas = canvasObject(engine, "Menu", 0);
    Wux::MainMenu& menu = buildMenu(engine, menuCanvas.transform());
    menu.inAppUI = &coinsScreen;
    menu.settingUI = &settings;
    menu.levelUI = &grid;

    // The way back to the fights' main screen: the level mode is reached from a battle's result
    // (its NEXT), and without this a player who went there could never fight a battle again.
    if (engine.hasScene(kMainScreen)) {
      Button& home = pictureButton(engine, menu.transform(), "Home", "icon-home", {60, 60}, {250, 308});
      Handle<Wux::LoadingScene> overlay(loading);
      Engine* e = &engine;
      home.onClick.add([overlay, e] {
        if (Wux::LoadingScene* o = overlay.get()) o->startAnimation();
        e->loadScene(kMainScreen);
      });
    }
  });
}

}  // namespace

void registerOlderMainScreen(Engine& engine) { engine.registerScene(kOlderMainScreen, buildOlderMainScreen); }

}  // namespace qv::content
