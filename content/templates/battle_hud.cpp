#include "content/templates/battle_hud.h"

#include <string>

#include "content/templates/touch_screen_controls.h"
#include "game/combat/level/game_over_scrn.h"
#include "game/combat/level/health_bar.h"
#include "game/combat/level/hud_player_portrait.h"
#include "game/combat/level/ui_fader.h"
#include "game/combat/level/ui_manager.h"
#include "game/combat/units/button_flicker.h"
#include "game/combat/units/input_manager.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

namespace N = BattleHUDNames;

// The top strip is laid out on the reference width and stays centred on wider screens, so the
// two bars always meet at the clock.
constexpr Vec2 kTopSize{1280, 180};
constexpr float kBarWidth = 470, kBarHeight = 34;
constexpr float kBarInnerX = 52;  // the bar's inner end, from the strip's centre
constexpr float kBarY = -53;      // the bar's centre, from the strip's top
constexpr float kPortraitSize = 92;
constexpr float kStarSize = 34;
constexpr Color kPlayerSide = Color::hex(0x2a6fdb);
constexpr Color kEnemySide = Color::hex(0xdb2a4a);
constexpr Color kOutline = Color(0.05f, 0.04f, 0.1f, 0.85f);

GameObject& uiObject(Engine& engine, std::string_view name, Transform& parent) {
  GameObject& o = engine.createObject(std::string(name), &parent);
  o.setLayer(Layers::UI);
  o.addComponent<RectTransform>();
  return o;
}

RectTransform& rect(GameObject& o) { return *o.getComponent<RectTransform>(); }

/// An image of the named sprite; without sprites (headless) a plain rectangle of `fallback`.
Image& picture(GameObject& o, std::string_view sprite, Color fallback, bool sliced = false) {
  auto& image = o.addComponent<Image>();
  image.raycastTarget = false;
  if (auto found = o.engine().resources().find<Sprite>(sprite)) {
    image.sprite = found;
    image.type = sliced ? Image::Type::Sliced : Image::Type::Simple;
    image.preserveAspect = !sliced;
  } else {
    image.color = fallback;
  }
  return image;
}

Text& label(GameObject& o, float size, TextAnchor alignment, Color outline = kOutline) {
  auto& text = o.addComponent<Text>();
  text.fontSize = size;
  text.bold = true;
  text.alignment = alignment;
  text.wrap = false;
  text.color = Color::white();
  text.outlineColor = outline;
  text.outlineWidth = size > 40 ? 4.0f : 2.5f;
  return text;
}

/// A health bar: the HealthBar on an object of its own, which stays active, and the slider
/// below it with a back plate and the fill, cropped at the value so its rounded ends stay round.
HealthBar& healthBar(Engine& engine, Transform& top, bool player) {
  const float side = player ? -1.0f : 1.0f;  // the player's bar lies left of the clock
  GameObject& barObject = uiObject(engine, player ? N::PlayerBar : N::EnemyBar, top);
  rect(barObject).place({0.5f, 1}, {kBarWidth, kBarHeight}, {side * kBarInnerX, kBarY},
                        Vec2{player ? 1.0f : 0.0f, 0.5f});
  auto& bar = barObject.addComponent<HealthBar>();
  bar.isPlayer = player;

  GameObject& sliderObject = uiObject(engine, player ? N::PlayerHealth : N::EnemyHealth, barObject.transform());
  rect(sliderObject).stretch();
  picture(sliderObject, "bar-back", Color(0, 0, 0, 0.5f), true);
  auto& slider = sliderObject.addComponent<Slider>();
  slider.interactable = false;
  slider.transition = Selectable::Transition::None;
  // The opponent's bar is the player's mirrored: it drains towards the clock, green at the full end.
  slider.direction = Slider::Direction::LeftToRight;
  if (!player) sliderObject.transform().localScale = {-1, 1, 1};

  GameObject& area = uiObject(engine, "FillArea", sliderObject.transform());
  rect(area).stretch({5, 5, 5, 5});
  GameObject& crop = uiObject(engine, "Fill", area.transform());
  rect(crop).stretch();
  crop.addComponent<RectMask>();
  GameObject& fill = uiObject(engine, "FillImage", crop.transform());
  // Fixed at the bar's full inner length from the side the value grows from.
  rect(fill).anchorMin = {0, 0};
  rect(fill).anchorMax = {0, 1};
  rect(fill).pivot = {0, 0.5f};
  rect(fill).anchoredPosition = {};
  rect(fill).sizeDelta = {kBarWidth - 10, 0};
  picture(fill, "bar-fill", Color::hex(0x9ad23c), true);
  slider.fillRect = &rect(crop);
  slider.setValueWithoutNotify(1);
  bar.HpSlider = &slider;
  return bar;
}

void portrait(Engine& engine, Transform& top, bool player) {
  GameObject& o = uiObject(engine, player ? N::PlayerPortrait : N::EnemyPortrait, top);
  const float x = kBarInnerX + kBarWidth + 14 + kPortraitSize / 2;
  rect(o).place({0.5f, 1}, {kPortraitSize, kPortraitSize}, {player ? -x : x, kBarY - 8}, Vec2{0.5f, 0.5f});
  auto& image = picture(o, player ? "portrait-fighter-1" : "portrait-opponent-1", player ? kPlayerSide : kEnemySide);
  if (player) o.addComponent<HUDPlayerPortrait>().playerPortrait = &image;
}

void stars(Engine& engine, Transform& top, bool player) {
  GameObject& row = uiObject(engine, player ? N::PlayerStars : N::EnemyStars, top);
  const float width = 3 * kStarSize + 2 * 6;
  const float x = kBarInnerX + 4;
  rect(row).place({0.5f, 1}, {width, kStarSize}, {player ? -x : x, kBarY - kBarHeight / 2 - 6},
                  Vec2{player ? 1.0f : 0.0f, 1.0f});
  for (int i = 0; i < 3; ++i) {
    GameObject& star = uiObject(engine, std::string(player ? "PlayerStar" : "EnemyStar") + std::to_string(i + 1),
                                row.transform());
    // Star 1 is the outermost on both sides; the rows fill towards the clock.
    const float at = static_cast<float>(i) * (kStarSize + 6);
    rect(star).place({player ? 0.0f : 1.0f, 0.5f}, {kStarSize, kStarSize}, {player ? at : -at, 0},
                     Vec2{player ? 0.0f : 1.0f, 0.5f});
    picture(star, "star-empty", Color(0, 0, 0, 0.35f));
  }
}

void names(Engine& engine, Transform& top, HealthBar& enemyBar) {
  const float x = kBarInnerX + kBarWidth;
  for (bool player : {true, false}) {
    GameObject& o = uiObject(engine, player ? N::PlayerName : N::EnemyName, top);
    rect(o).place({0.5f, 1}, {300, 30}, {player ? -x : x, kBarY - kBarHeight / 2 - 4},
                  Vec2{player ? 0.0f : 1.0f, 1.0f});
    auto& text = label(o, 22, player ? TextAnchor::UpperLeft : TextAnchor::UpperRight);
    if (!player) enemyBar.nameField = &text;
  }
}

void clockAndPause(Engine& engine, Transform& top) {
  GameObject& plate = uiObject(engine, "ClockPlate", top);
  rect(plate).place({0.5f, 1}, {96, 88}, {0, kBarY - 2}, Vec2{0.5f, 0.5f});
  picture(plate, "plate", Color(0, 0, 0, 0.55f), true).color = Color(1, 1, 1, 1);
  GameObject& clock = uiObject(engine, N::RoundClock, plate.transform());
  rect(clock).stretch();
  label(clock, 44, TextAnchor::MiddleCenter).text = "60";

  GameObject& pause = uiObject(engine, N::Pause, top);
  rect(pause).place({0.5f, 1}, {56, 50}, {0, kBarY - 2 - 44 - 8});  // its top just under the clock
  picture(pause, "icon-pause", Color(0, 0, 0, 0.45f)).raycastTarget = true;
  pause.addComponent<Button>();
}

void centreLabel(Engine& engine, Transform& root) {
  GameObject& o = uiObject(engine, N::CenterLabel, root);
  rect(o).place({0.5f, 0.5f}, {900, 110}, {0, 110});
  label(o, 76, TextAnchor::MiddleCenter, Color::hex(0x7a2e00));
}

GameOverScrn& gameOverScreen(Engine& engine, Transform& root) {
  GameObject& screen = uiObject(engine, N::GameOver, root);
  rect(screen).stretch();
  auto& backdrop = screen.addComponent<Image>();
  backdrop.color = Color(0.06f, 0.05f, 0.12f, 0.6f);  // also the target of the press that restarts
  GameObject& title = uiObject(engine, "Title", screen.transform());
  rect(title).place({0.5f, 0.5f}, {900, 120}, {0, 60});
  label(title, 84, TextAnchor::MiddleCenter, Color::hex(0x7a2e00)).text = "GAME OVER";
  GameObject& hint = uiObject(engine, "Hint", screen.transform());
  rect(hint).place({0.5f, 0.5f}, {900, 50}, {0, -40});
  auto& hintText = label(hint, 30, TextAnchor::MiddleCenter);
  hintText.text = "Punch or kick to play again";
  hint.addComponent<ButtonFlicker>().buttonText = &hintText;

  auto& over = screen.addComponent<GameOverScrn>();
  over.text = &hintText;
  over.ColorTransition.keys = {{0, Color::white()}, {1, Color::hex(0xffd95a)}};
  screen.setActive(false);
  return over;
}

UIFader& faderObject(Engine& engine, Transform& root) {
  GameObject& o = uiObject(engine, N::Fader, root);
  rect(o).stretch();
  auto& image = o.addComponent<Image>();
  // The round opens covered: the input manager shows the touch controls on the first frame,
  // and that fades the screen in.
  image.color = Color::black();
  image.raycastTarget = false;
  auto& fader = o.addComponent<UIFader>();
  fader.img = &image;
  return fader;
}

}  // namespace

GameObject& buildBattleHUD(Engine& engine) {
  return engine.build([&]() -> GameObject& {
    GameObject& root = engine.createObject(std::string(kBattleHUDTemplate));
    root.setLayer(Layers::UI);
    root.addComponent<Canvas>().sortOrder = 10;
    root.addComponent<RectTransform>().stretch();
    auto& ui = root.addComponent<UIManager>();

    // The controls first, so the bars, the label and the screens above draw on top of them.
    GameObject* controls = engine.instantiate(kTouchScreenControlsTemplate, &root.transform());
    if (controls) ui.UIMenus.push_back({std::string(InputManager::kTouchScreenControls), controls});

    GameObject& top = uiObject(engine, "TopBar", root.transform());
    rect(top).place({0.5f, 1}, kTopSize, {}, Vec2{0.5f, 1});
    healthBar(engine, top.transform(), true);
    HealthBar& enemyBar = healthBar(engine, top.transform(), false);
    portrait(engine, top.transform(), true);
    portrait(engine, top.transform(), false);
    stars(engine, top.transform(), true);
    stars(engine, top.transform(), false);
    names(engine, top.transform(), enemyBar);
    clockAndPause(engine, top.transform());
    centreLabel(engine, root.transform());

    GameOverScrn& over = gameOverScreen(engine, root.transform());
    ui.UIMenus.push_back({std::string(N::GameOver), &over.gameObject()});
    // Last, so that it covers everything when it fades out.
    UIFader& fader = faderObject(engine, root.transform());
    over.fader = &fader;
    ui.UI_fader = &fader;
    return root;
  });
}

void registerBattleHUD(Engine& engine) {
  engine.registerTemplate(std::string(kBattleHUDTemplate), [](Engine& e) -> GameObject& { return buildBattleHUD(e); });
}

}  // namespace qv::content
