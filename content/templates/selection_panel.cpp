/*
 * Builds the hidden fighter-selection panel: a recycled list of two-character rows on the left,
 * and a preview, name and action button on the right, under a title, balance and close button. The
 * playerSelectionUI on the root is the hub: it receives pointers to the widgets, and the close and
 * action taps go back to it through a handle. Rows are made by a builder stored in the list, which
 * gives each row's PlayerSelectionCellUI handles to the roster and to the panel. The constants
 * depend on one another, so a change of cell size also concerns the row height and list width.
 */
#include "content/templates/selection_panel.h"

#include "content/templates/ui_pieces.h"
#include "game/state/characters.h"
#include "game/ui/fl_main_menu.h"
#include "game/ui/player_selection_cell_ui.h"
#include "game/ui/player_selection_ui.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

constexpr Vec2 kPanelSize{1080, 620};
constexpr Vec2 kListSize{560, 470};
// Leaves 10 units of slack around a 166-high cell; the list adds its own spacing between rows on
// top of that.
constexpr float kRowHeight = 176;
constexpr Vec2 kCellSize{258, 166};
constexpr Color kGold = Color::hex(0xffd95a);
constexpr Color kOutline = Color(0.14f, 0.09f, 0.2f, 0.9f);

// Sets no sprite, since some pictures get theirs later and others from the caller with a fallback
// of their own. It takes no taps, so an icon does not block the plate's button beneath it.
Image& picture(Engine& engine, Transform& parent, const char* name, Vec2 size, Vec2 position) {
  GameObject& o = uiElement(engine, parent, name, size, position);
  Image& image = o.addComponent<Image>();
  image.preserveAspect = true;
  image.raycastTarget = false;
  return image;
}

/// One half of a row: a plate that takes the tap, the icon, a lock badge and the price.
struct Half {
  GameObject* object;
  Image* icon;
  Text* price;
  Button* button;
  GameObject* lock;
};

Half buildHalf(Engine& engine, Transform& row, const char* name, float x) {
  GameObject& cell = engine.createObject(name, &row);
  cell.setLayer(Layers::UI);
  cell.addComponent<RectTransform>().place({0.5f, 0.5f}, kCellSize, {x, 0});
  // The plate is the half's tap area and the button's target graphic, so it keeps its raycast
  // while the icon, lock and coin give theirs up.
  Image& plate = slicedPlate(cell, "plate", Color(0, 0, 0, 0.45f));
  Button& button = cell.addComponent<Button>();
  button.targetGraphic = &plate;
  Image& icon = picture(engine, cell.transform(), "Icon", {112, 112}, {0, 18});
  // Sits in the top right corner: centred at (86, 52), it ends 17 inside the cell's right edge and
  // 5 below its top.
  GameObject& lock = uiElement(engine, cell.transform(), "Lock", {52, 52}, {86, 52});
  Image& lockImage = lock.addComponent<Image>();
  lockImage.raycastTarget = false;
  lockImage.preserveAspect = true;
  // Without its art the badge turns invisible, as a blank square would cover part of the icon; the
  // coin below falls back to a gold square instead.
  if (!lockImage.setSprite("icon-lock")) lockImage.color = Color(0, 0, 0, 0);
  Image& coin = picture(engine, cell.transform(), "Coin", {30, 30}, {-46, -60});
  if (!coin.setSprite("coin")) coin.color = kGold;
  Text& price = textElement(engine, cell.transform(), "Price", {150, 36}, {50, -60}, 28, kGold);
  price.alignment = TextAnchor::MiddleLeft;
  return {&cell, &icon, &price, &button, &lock};
}

// Creates the row without a parent or a placement and returns it to the list that asked for it.
// Both halves are built alike and then copied field by field into the cell component, left and
// right.
GameObject& buildRow(Engine& engine, Handle<Wux::Characters> characters, Handle<Wux::playerSelectionUI> panel) {
  GameObject& row = engine.createObject("Row");
  row.setLayer(Layers::UI);
  row.addComponent<RectTransform>();
  auto& cell = row.addComponent<Wux::PlayerSelectionCellUI>();
  // Half a cell plus 8, so 129 + 8 = 137: the left half covers x from -266 to -8 and the right
  // from 8 to 266. That leaves a gap of 16, and the 532 in total fits the list's width of 560.
  const float offset = kCellSize.x / 2 + 8;
  Half left = buildHalf(engine, row.transform(), "Cell0", -offset);
  Half right = buildHalf(engine, row.transform(), "Cell1", offset);
  cell.leftCharacter = left.object;
  cell.leftIcon = left.icon;
  cell.leftPrice = left.price;
  cell.leftBtn = left.button;
  cell.leftLock = left.lock;
  cell.rightCharacter = right.object;
  cell.rightIcon = right.icon;
  cell.rightPrice = right.price;
  cell.rightBtn = right.button;
  cell.rightLock = right.lock;
  cell.characters = characters;
  cell.playerSelUI = panel;
  return row;
}

}  // namespace

Wux::playerSelectionUI& buildSelectionPanel(Engine& engine, Transform& parent, Wux::Characters& characters,
                                            Wux::fl_MainMenu& menu) {
  return engine.build([&]() -> Wux::playerSelectionUI& {
    GameObject& root = engine.createObject(kSelectionPanel, &parent);
    root.setLayer(Layers::UI);
    root.addComponent<RectTransform>().stretch();
    // The dimmed backdrop catches the taps meant for the menu below.
    root.addComponent<Image>().color = Color(0.04f, 0.03f, 0.09f, 0.7f);
    auto& ui = root.addComponent<Wux::playerSelectionUI>();
    ui.characters = &characters;
    ui.mainMenu = &menu;

    GameObject& panel = uiElement(engine, root.transform(), "Panel", kPanelSize, {0, 0});
    slicedPlate(panel, "panel", Color::hex(0x1b1f3b, 0.96f));
    Transform& p = panel.transform();

    ui.lblTitle = &textElement(engine, p, "Title", {700, 60}, {0, kPanelSize.y / 2 - 50}, 40);

    // The balance, top left.
    GameObject& coins = uiElement(engine, p, "CoinPlate", {200, 52}, {-kPanelSize.x / 2 + 136, kPanelSize.y / 2 - 50});
    slicedPlate(coins, "plate", Color(0, 0, 0, 0.45f));
    Image& coin = picture(engine, coins.transform(), "Coin", {38, 38}, {-68, 0});
    if (!coin.setSprite("coin")) coin.color = kGold;
    ui.lblCoins = &textElement(engine, coins.transform(), "Balance", {130, 44}, {20, 0}, 30, kGold);
    ui.lblCoins->alignment = TextAnchor::MiddleLeft;

    GameObject& close = uiElement(engine, p, "Close", {72, 72}, {kPanelSize.x / 2 - 56, kPanelSize.y / 2 - 50});
    slicedPlate(close, "icon-close", Color::hex(0x4a5a9a));
    // One handle serves the close button, the row builder and the action button; the two click
    // handlers check it first, so a late tap on a destroyed panel does nothing.
    Handle<Wux::playerSelectionUI> self(ui);
    close.addComponent<Button>().onClick.add([self] {
      if (self) self->backButtonClicked();
    });

    // The list, left.
    GameObject& listObject = uiElement(engine, p, "List", kListSize, {-kPanelSize.x / 2 + 40 + kListSize.x / 2, -36});
    // A faint backing for the list area; the mask added next clips rows that scroll past its
    // edges.
    listObject.addComponent<Image>().color = Color(0, 0, 0, 0.22f);
    listObject.addComponent<RectMask>();
    auto& list = listObject.addComponent<RecycledList>();
    // A row takes 176 + 6 = 182 units. In the 470-high list the third row starts at 8 + 2 * 182 =
    // 372, so 98 units of it show at the bottom and hint that the list scrolls.
    list.rowHeight = kRowHeight;
    list.rowSpacing = 6;
    list.paddingTop = 8;
    list.paddingBottom = 8;
    Handle<Wux::Characters> roster(characters);
    // The builder is stored and outlives this function, so it captures handles by value; capturing
    // the local variables by reference would leave it dangling.
    list.rowBuilder = [roster, self](Engine& e) -> GameObject& { return buildRow(e, roster, self); };
    ui.scrollView = &list;

    // The preview and the action button, right.
    const float rightX = kPanelSize.x / 2 - 40 - 210;
    GameObject& frame = uiElement(engine, p, "PreviewFrame", {300, 300}, {rightX, 60});
    slicedPlate(frame, "plate", Color(0, 0, 0, 0.45f)).raycastTarget = false;
    ui.icon = &picture(engine, frame.transform(), "Preview", {280, 280}, {0, 0});
    ui.lblName = &textElement(engine, p, "Name", {380, 50}, {rightX, -122}, 36);

    GameObject& action = uiElement(engine, p, "Action", {320, 84}, {rightX, -214});
    Image& art = slicedPlate(action, "owned", Color::hex(0x2e8b57));
    Button& actionButton = action.addComponent<Button>();
    actionButton.targetGraphic = &art;
    actionButton.onClick.add([self] {
      if (self) self->selectBtnTapped();
    });
    // The label sits right of the sprite's round badge.
    GameObject& actionLabel = uiElement(engine, action.transform(), "Label", {230, 70}, {34, 0});
    // The label's box runs from -81 to 149 in a button that starts at -160, which keeps 79 units
    // free for the badge. Wrapping is off so the caption stays on one line.
    Text& select = actionLabel.addComponent<Text>();
    select.text = "SELECT";
    select.fontSize = 32;
    select.bold = true;
    select.wrap = false;
    select.outlineColor = kOutline;
    select.outlineWidth = 3;
    // Both fields point to the same button, so a change made through one, such as hiding it, shows
    // through the other.
    ui.btn = &actionButton;
    ui.btnSelect = &actionButton;
    ui.lblSelect = &select;

    root.setActive(false);
    return ui;
  });
}

}  // namespace qv::content
