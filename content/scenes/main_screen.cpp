/*
 * Builds the main menu as a tree of objects and connects its buttons to the components that answer
 * them. Registration ties buildMainScreen to the scene's name. When it runs, it first makes sure
 * the run's services exist, then creates the scene object, the music, the roster and the canvas,
 * and passes the loaded roster to buildMenu. That function adds the menu component before the
 * widgets, since the buttons hold a handle to it, and fills in its pointers as the labels,
 * portraits and panels are made. A click then goes from a button through a checked handle to the
 * menu or the promotion.
 */
#include "content/scenes/main_screen.h"

#include <string>

#include "content/templates/animated_panel.h"
#include "content/templates/content_folder.h"
#include "content/templates/selection_panel.h"
#include "content/templates/settings_panel.h"
#include "content/templates/ui_pieces.h"
#include "game/services/app_tracking_manger.h"
#include "game/services/cross_promotion_ad.h"
#include "game/services/facebook_handler.h"
#include "game/services/flurry_manager.h"
#include "game/services/notification_handler.h"
#include "game/services/photo_capture.h"
#include "game/state/characters.h"
#include "game/state/remote_param_manager.h"
#include "game/ui/fl_game_controller.h"
#include "game/ui/fl_game_scene.h"
#include "game/ui/fl_main_menu.h"
#include "game/ui/fl_settings.h"
#include "game/ui/in_app_ui.h"
#include "game/ui/menu_music.h"
#include "game/ui/player_selection_ui.h"
#include "platform/audio.h"
#include "platform/remote_config.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

constexpr Color kGold = Color::hex(0xffd95a);
constexpr Color kOutline = Color(0.14f, 0.09f, 0.2f, 0.9f);
// The sandbox repeats these two side colours as literals for its health bars, so change both
// places to keep the sides alike.
constexpr Color kFighterSide = Color::hex(0x2a6fdb);
constexpr Color kOpponentSide = Color::hex(0xdb2a4a);

// Wraps textElement to set the string as well; value is taken by copy and moved into the
// component, so literals and temporaries both work.
Text& text(Engine& engine, Transform& parent, const char* name, std::string value, Vec2 size, Vec2 position,
           float fontSize, Color color = Color::white()) {
  Text& t = textElement(engine, parent, name, size, position, fontSize, color);
  t.text = std::move(value);
  return t;
}

/// A button with a sliced plate and a caption, its handler a method of the menu.
Button& menuButton(Engine& engine, Transform& parent, const char* name, const char* caption_, Vec2 size,
                   Vec2 position, std::string_view sprite, float fontSize, Handle<Wux::fl_MainMenu> menu,
                   void (Wux::fl_MainMenu::*handler)()) {
  GameObject& o = uiElement(engine, parent, name, size, position);
  Image& image = slicedPlate(o, sprite, Color::hex(0x4a5a9a));
  Button& b = o.addComponent<Button>();
  b.targetGraphic = &image;
  // The lambda holds a handle and a member pointer, not a reference to the menu, and tests the
  // handle at each click, so a click after the menu is gone does nothing.
  b.onClick.add([menu, handler] {
    if (menu) (menu.get()->*handler)();
  });
  // A null caption_ means a plate without text, which is how iconButton uses this function. The
  // trailing underscore keeps the parameter from hiding the caption function called here.
  if (caption_) caption(engine, o.transform(), caption_, fontSize);
  return b;
}

/// A round icon button.
Button& iconButton(Engine& engine, Transform& parent, const char* name, std::string_view sprite, Vec2 position,
                   Handle<Wux::fl_MainMenu> menu, void (Wux::fl_MainMenu::*handler)()) {
  // The font size of 0 is never used, because the null caption skips the text.
  return menuButton(engine, parent, name, nullptr, {60, 60}, position, sprite, 0, menu, handler);
}

// The two parts of a card that the menu has to reach later. The pointers do not own anything: the
// components belong to their objects and are valid only as long as those live.
struct Card {
  Image* portrait;
  Text* name;
};

/// A side's card: the portrait on the side's colour, the name and the change button.
Card card(Engine& engine, Transform& parent, const char* name, float x, Color side, const char* changeButton,
          Handle<Wux::fl_MainMenu> menu, void (Wux::fl_MainMenu::*change)()) {
  // The parts are placed from the plate's centre. With a height of 420 the plate ends at -210, and
  // the 52 high change button at -184 spans -210 to -158, so it sits flush on the bottom edge with
  // the 44 high name directly above it.
  GameObject& o = uiElement(engine, parent, name, {340, 420}, {x, 58});
  slicedPlate(o, "plate", Color(0, 0, 0, 0.3f)).raycastTarget = false;
  // The side's colour, hidden behind the portrait's rounded frame; it shows while there is none.
  GameObject& back = uiElement(engine, o.transform(), "PortraitBack", {250, 250}, {0, 42});
  // At 250 against the portrait's 292, this square stays 21 units inside the portrait on every
  // side, so its corners do not stick out past the rounded frame. It is created before the
  // portrait so that it lies behind it.
  Image& backImage = back.addComponent<Image>();
  backImage.color = Color(side.r, side.g, side.b, 0.55f);
  backImage.raycastTarget = false;
  GameObject& portrait = uiElement(engine, o.transform(), "Portrait", {292, 292}, {0, 42});
  Image& image = portrait.addComponent<Image>();
  image.preserveAspect = true;
  image.raycastTarget = false;
  Text& label = text(engine, o.transform(), "Name", "", {320, 44}, {0, -136}, 32);
  menuButton(engine, o.transform(), changeButton, "CHANGE", {180, 52}, {0, -184}, "button-secondary", 22, menu, change);
  // Both parts are returned empty, with no sprite and no name; buildMenu hands them to the menu
  // component.
  return {&image, &label};
}

// Creates the background, the menu with its widgets, and the panels, in that order, since later
// siblings are drawn over earlier ones. The roster must already be loaded, because it is passed on
// to the selection panel here.
void buildMenu(Engine& engine, GameObject& canvasObject, Wux::Characters& roster) {
  Transform& c = canvasObject.transform();
  GameObject& background = engine.createObject("Background", &c);
  background.setLayer(Layers::UI);
  background.addComponent<RectTransform>().stretch();
  Image& backImage = background.addComponent<Image>();
  // A false result from setSprite means there is no picture to show, so a plain dark blue fills
  // the screen instead. The coin and plus icons below fall back to a colour in the same way.
  if (!backImage.setSprite("menu-background")) backImage.color = Color::hex(0x1b1f3b);
  backImage.raycastTarget = false;

  GameObject& menuObject = engine.createObject("MainMenu", &c);
  menuObject.setLayer(Layers::UI);
  menuObject.addComponent<RectTransform>().stretch();
  auto& menu = menuObject.addComponent<Wux::fl_MainMenu>();
  menu.characters = &roster;
  // The component has to exist before this point, as the handle made here is copied into the click
  // handlers of the whole menu.
  Handle<Wux::fl_MainMenu> m(menu);
  Transform& t = menuObject.transform();

  // The top bar: title left; share, settings and the coins right.
  GameObject& title = engine.createObject("Title", &t);
  title.setLayer(Layers::UI);
  // Anchor and pivot are both the top left corner, so the offset reads as 40 in from the left and
  // 20 down from the top.
  title.addComponent<RectTransform>().place({0, 1}, {420, 70}, {40, -20}, Vec2{0, 1});
  Text& titleText = title.addComponent<Text>();
  titleText.text = "QOVLAN";
  titleText.fontSize = 48;
  titleText.bold = true;
  titleText.wrap = false;
  titleText.alignment = TextAnchor::MiddleLeft;
  titleText.outlineColor = kOutline;
  titleText.outlineWidth = 3;

  GameObject& coins = engine.createObject("Coins", &t);
  coins.setLayer(Layers::UI);
  // Anchored by the top right corner: the plate's right edge is 40 in from the screen's, and on a
  // canvas 1280 wide it covers x from 370 to 600.
  coins.addComponent<RectTransform>().place({1, 1}, {230, 56}, {-40, -22}, Vec2{1, 1});
  Image& coinsPlate = slicedPlate(coins, "plate", Color(0, 0, 0, 0.35f));
  // The whole plate is the button that opens the coins screen; the coin and the plus sign are
  // decoration on it and do not take pointer hits themselves.
  Button& coinsButton = coins.addComponent<Button>();
  coinsButton.targetGraphic = &coinsPlate;
  coinsButton.onClick.add([m] {
    if (m) m->inAppButtonClicked();
  });
  GameObject& coinIcon = uiElement(engine, coins.transform(), "Coin", {42, 42}, {-83, 0});
  Image& coinImage = coinIcon.addComponent<Image>();
  if (!coinImage.setSprite("coin")) coinImage.color = kGold;
  coinImage.preserveAspect = true;
  coinImage.raycastTarget = false;
  // The balance starts empty and is reached through the menu's lblCoins.
  menu.lblCoins = &text(engine, coins.transform(), "Balance", "", {120, 48}, {-6, 0}, 32, kGold);
  menu.lblCoins->alignment = TextAnchor::MiddleLeft;
  GameObject& plus = uiElement(engine, coins.transform(), "Plus", {40, 40}, {87, 0});
  Image& plusImage = plus.addComponent<Image>();
  if (!plusImage.setSprite("icon-plus")) plusImage.color = Color::hex(0xe0482b);
  plusImage.preserveAspect = true;
  plusImage.raycastTarget = false;

  // Positions from here on are measured from the canvas centre, with 360 as half its height. At
  // 310, a 60 high icon ends 20 below the top edge. Settings covers x from 280 to 340, which
  // leaves 30 before the coins plate, and Share ends 10 to its left.
  const float barY = 360 - 50;
  iconButton(engine, t, "Settings", "icon-settings", {310, barY}, m, &Wux::fl_MainMenu::settingsButtonClicked);
  iconButton(engine, t, "Share", "icon-share", {240, barY}, m, &Wux::fl_MainMenu::shareButtonClicked);

  // The two sides facing each other.
  const Card fighter = card(engine, t, "FighterCard", -320, kFighterSide, "ChangePlayer", m,
                            &Wux::fl_MainMenu::changePlayerButtonClicked);
  const Card opponent = card(engine, t, "OpponentCard", 320, kOpponentSide, "ChangeOpponent", m,
                             &Wux::fl_MainMenu::changeOpponentButtonClicked);
  // The cards are 340 wide at -320 and 320, so they leave the strip from -150 to 150 free for the
  // VS sign and the action buttons.
  menu.player = fighter.portrait;
  menu.lblPlayerName = fighter.name;
  menu.opponent = opponent.portrait;
  menu.lblOpponentName = opponent.name;
  Text& vs = text(engine, t, "VS", "VS", {200, 120}, {0, 90}, 96, kGold);
  vs.outlineColor = Color::hex(0x7a2e00);
  vs.outlineWidth = 5;

  // The actions, between the cards and clear of the banner at the bottom.
  menuButton(engine, t, "Fight", "FIGHT", {250, 90}, {0, -92}, "button-primary", 42, m,
             &Wux::fl_MainMenu::fightButtonClicked);
  menuButton(engine, t, "Training", "TRAINING", {200, 52}, {0, -172}, "button-secondary", 22, m,
             &Wux::fl_MainMenu::trainingButtonClicked);

  // The rewarded video, bottom left: shown only while a video is loaded.
  GameObject& video = uiElement(engine, t, "Video", {150, 70}, {-640 + 40 + 75, -360 + 40 + 35});
  slicedPlate(video, "button-video", Color::hex(0x2e8b57));
  Button& videoButton = video.addComponent<Button>();
  videoButton.onClick.add([m] {
    if (m) m->videoButtonClicked();
  });
  GameObject& videoIcon = uiElement(engine, video.transform(), "Icon", {44, 44}, {-40, 0});
  Image& videoImage = videoIcon.addComponent<Image>();
  videoImage.setSprite("icon-video");
  videoImage.preserveAspect = true;
  videoImage.raycastTarget = false;
  text(engine, video.transform(), "Label", "+50", {80, 44}, {24, 0}, 28);
  // The object starts hidden, and nothing in this builder shows it again; the menu gets the button
  // through btnVideoAd for that.
  video.setActive(false);
  menu.btnVideoAd = &videoButton;

  // The cross promotion, bottom right.
  GameObject& promo = uiElement(engine, t, "CrossPromotion", {150, 150}, {640 - 40 - 75, -360 + 30 + 85});
  auto& ad = promo.addComponent<Wux::CrossPromotionAd>();
  GameObject& promoImage = uiElement(engine, promo.transform(), "Image", {110, 110}, {0, 14});
  Image& adImage = promoImage.addComponent<Image>();
  adImage.preserveAspect = true;
  Button& promoButton = promoImage.addComponent<Button>();
  Handle<Wux::CrossPromotionAd> adHandle(ad);
  promoButton.onClick.add([adHandle] {
    if (adHandle) adHandle->tapOnAd();
  });
  // The image and the label are set before loadApps is called, so the component already has its
  // targets when it reads the list.
  ad.adImage = &adImage;
  ad.lblAppName = &text(engine, promo.transform(), "AppName", "", {200, 30}, {0, -60}, 20);
  ad.loadApps(contentFolder() + "/promo/apps.json");

  // The panels, over the menu in this order: selection, settings, the coins screen, loading.
  Wux::playerSelectionUI& selector = buildSelectionPanel(engine, c, roster, menu);
  Wux::fl_settings& settings = buildSettingsPanel(engine, c);
  // The coins screen opens over the selection panel when coins are short.
  Wux::InAppUI& coinsScreen = Wux::InAppUI::build(engine, c);
  // One coins screen serves both the menu and the selection panel, so both pointers must go to the
  // same object.
  selector.inAppUIRef = &coinsScreen;
  menu.inAppUI = &coinsScreen;
  menu.selector = &selector;
  menu.settingsUI = &settings;
  menu.loading = &buildLoadingOverlay(engine, c);
  // The two panels pop in and shrink away.
  animatedPanel(selector.gameObject());
  animatedPanel(settings.gameObject());
}

void buildMainScreen(Engine& engine) {
  // Called before the scene's own objects are built; on a return to this screen it finds the
  // services and does nothing.
  placeRunServices(engine);
  engine.build([&] {
    GameObject& scene = engine.createObject("FL-GameScene");
    scene.addComponent<Wux::fl_GameScene>();
    scene.addComponent<Wux::fl_GameController>();
    scene.addComponent<Wux::PhotoCapture>();

    GameObject& musicObject = engine.createObject("MenuMusic");
    auto& music = musicObject.addComponent<AudioSource>();
    music.clip = findAudioClip(engine, "music_menu");
    music.loop = true;
    music.volume = 0.5f;
    music.outputGroup = std::string(AudioSystem::kMusicGroup);
    // MenuMusic gets its source only after the clip, loop, volume and mixer group are set.
    musicObject.addComponent<Wux::MenuMusic>().source = &music;

    GameObject& rosterObject = engine.createObject("Characters");
    auto& roster = rosterObject.addComponent<Wux::Characters>();
    // Must come before buildMenu, which hands this roster to the menu and the selection panel.
    roster.loadRoster(contentFolder() + "/roster.json");

    GameObject& canvas = engine.createObject("MainCanvas");
    canvas.setLayer(Layers::UI);
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>().stretch();
    buildMenu(engine, canvas, roster);
  });
}

}  // namespace

/// The services that publish themselves or must start once per run: the analytics hub first,
/// so that it is there before the first event, then the crash-reporting client, the remote
/// values with their binding, the local notifications and the ads. They live on one root
/// object that later scene loads keep, so a return to the main screen does not start them again.
void placeRunServices(Engine& engine) {
  // The object's name is the sole mark that the services exist. Both main screens call this
  // function, and whichever runs second returns here, so the object must keep this name for the
  // whole run.
  if (engine.find(kRunServices)) return;
  GameObject& services = engine.createObject(kRunServices);
  services.addComponent<Wux::facebookHandler>();
  services.addComponent<Wux::FlurryManager>();
  services.addComponent<Wux::RemoteParamManager>();
  services.addComponent<RemoteSettings>();
  services.addComponent<Wux::NotificationHandler>();
  services.addComponent<Wux::AppTrackingManger>();
  // Without this the next scene load would remove the object, and the check above would then start
  // a second set of services.
  engine.dontDestroyOnLoad(services);
}

// The older main screen adds its Home button only if this name is registered by the time that
// screen is built.
void registerMainScreen(Engine& engine) { engine.registerScene(kMainScreen, buildMainScreen); }

}  // namespace qv::content
