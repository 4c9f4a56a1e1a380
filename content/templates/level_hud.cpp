#include "content/templates/level_hud.h"

#include <algorithm>
#include <string>

#include "content/templates/battle_hud.h"
#include "content/templates/ui_pieces.h"
#include "game/combat/level/enemy_wave_system.h"
#include "game/combat/level/ui_manager.h"
#include "game/combat/units/hand_pointer.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

namespace N = LevelHUDNames;

constexpr Vec2 kPanelSize{620, 380};
constexpr Vec2 kButtonSize{176, 68};

GameObject* byName(GameObject& root, std::string_view name) {
  for (Transform* child : root.transform().children()) {
    if (child->gameObject().name() == name) return &child->gameObject();
    if (GameObject* deeper = byName(child->gameObject(), name)) return deeper;
  }
  return nullptr;
}

/// Keeps the wave counter at "current/total" and shows the level's name for a moment at start.
class LevelHudCounter : public Component {
 public:
  Handle<EnemyWaveSystem> waves;
  Handle<Text> counter;
  Handle<Text> banner;
  std::string bannerText;
  float bannerSeconds = 2.5f;

  std::string typeName() const override { return "LevelHudCounter"; }

 protected:
  void start() override {
    startTime_ = engine().time().time();
    if (Text* b = banner.get()) b->text = bannerText;
  }
  void update() override {
    if (Text* b = banner.get(); b && !b->text.empty() && engine().time().time() - startTime_ > bannerSeconds)
      b->text.clear();
    const EnemyWaveSystem* w = waves.get();
    Text* c = counter.get();
    if (!w || !c) return;
    const int total = static_cast<int>(w->EnemyWaves.size());
    const int shown = std::min(w->currentWave + 1, total);
    if (shown == shown_) return;
    shown_ = shown;
    c->text = std::to_string(shown) + "/" + std::to_string(total);
  }

 private:
  int shown_ = -1;
  double startTime_ = 0;
};

Text& label(Engine& engine, Transform& parent, std::string_view name, Vec2 anchor, Vec2 size, Vec2 at, float fontSize,
            const std::string& text) {
  GameObject& o = engine.createObject(std::string(name), &parent);
  o.setLayer(Layers::UI);
  o.addComponent<RectTransform>().place(anchor, size, at);
  auto& t = o.addComponent<Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.bold = true;
  t.wrap = false;
  t.alignment = TextAnchor::MiddleCenter;
  t.color = Color::white();
  t.outlineColor = Color(0.05f, 0.04f, 0.1f, 0.85f);
  t.outlineWidth = fontSize > 40 ? 4.0f : 2.5f;
  t.raycastTarget = false;
  return t;
}

Button& button(Engine& engine, Transform& panel, std::string_view name, const char* text, std::string_view sprite,
               float x) {
  return captionButton(engine, panel, name, sprite, text, 26, kButtonSize, {x, -kPanelSize.y / 2 + 70});
}

GameObject& levelCompleteScreen(Engine& engine, Transform& root, int number, const std::string& name) {
  GameObject& screen = engine.createObject(std::string(N::LevelComplete), &root);
  screen.setLayer(Layers::UI);
  screen.addComponent<RectTransform>().stretch();
  // The shade over the stage also keeps touches from reaching what lies below.
  screen.addComponent<Image>().color = Color(0.06f, 0.04f, 0.1f, 0.6f);
  GameObject& panel = uiElement(engine, screen.transform(), "Panel", kPanelSize, {0, -50});
  slicedPlate(panel, "panel", Color::hex(0x1b1f3b, 0.95f));

  GameObject& bannerObject = uiElement(engine, panel.transform(), "Banner", {520, 104}, {0, kPanelSize.y / 2});
  slicedPlate(bannerObject, "button-primary", Color::hex(0xff9a3c));
  caption(engine, bannerObject.transform(), "LEVEL COMPLETE", 50);

  label(engine, panel.transform(), N::Summary, {0.5f, 0.5f}, {560, 60}, {0, 40}, 30,
        "Level " + std::to_string(number) + " \u00b7 " + name);
  label(engine, panel.transform(), "Hint", {0.5f, 0.5f}, {560, 40}, {0, -14}, 22, "Every wave cleared");
  button(engine, panel.transform(), N::Home, "HOME", "button-secondary", -200);
  button(engine, panel.transform(), N::Replay, "REPLAY", "button-secondary", 0);
  button(engine, panel.transform(), N::Next, "NEXT", "button-primary", 200);
  screen.setActive(false);
  return screen;
}

/// "GO" with an arrow at the right edge, pulsed by the hand pointer while the way is open.
void goHint(Engine& engine, Transform& root) {
  GameObject& o = engine.createObject(std::string(N::GoHint), &root);
  o.setLayer(Layers::UI);
  o.addComponent<RectTransform>().place({1, 0.5f}, {150, 110}, {-110, 60});
  auto& image = o.addComponent<Image>();
  image.raycastTarget = false;
  if (engine.resources().has<Sprite>("go-arrow")) {
    image.setSprite("go-arrow");
    image.preserveAspect = true;
  } else {
    image.color = Color::hex(0xff9a3c);
  }
  auto& hand = o.addComponent<HandPointer>();
  hand.sprite = &image;
  hand.speed = 1.2f;
  hand.delayBeforeStart = 0.6f;
}

}  // namespace

GameObject& buildLevelHUD(Engine& engine, int number, const std::string& name, EnemyWaveSystem& waves) {
  return engine.build([&]() -> GameObject& {
    GameObject* hud = engine.instantiate(kBattleHUDTemplate);
    GameObject& root = hud ? *hud : engine.createObject(std::string(kBattleHUDTemplate));
    root.setName(std::string(kLevelHUDTemplate));
    // The battle's pieces a level has no use for: the round stars and the opponent's portrait
    // (the bar names whoever is being hit).
    for (std::string_view unused : {BattleHUDNames::PlayerStars, BattleHUDNames::EnemyStars,
                                    BattleHUDNames::EnemyPortrait})
      if (GameObject* o = byName(root, unused)) o->setActive(false);

    auto& counter = root.addComponent<LevelHudCounter>();
    counter.waves = &waves;
    if (GameObject* clock = byName(root, N::WaveCounter)) counter.counter = clock->getComponent<Text>();
    if (GameObject* top = byName(root, "TopBar"))
      label(engine, top->transform(), N::LevelTitle, {0.5f, 1}, {240, 34}, {0, -150}, 24,
            "LEVEL " + std::to_string(number));
    if (GameObject* centre = byName(root, BattleHUDNames::CenterLabel)) {
      counter.banner = centre->getComponent<Text>();
      counter.bannerText = name;
    }

    // The game-over screen restarts the level at a punch or a kick; its Home leaves instead, so
    // a level the player cannot win is never a trap.
    if (GameObject* over = byName(root, BattleHUDNames::GameOver)) {
      captionButton(engine, over->transform(), N::Home, "button-secondary", "HOME", 26, kButtonSize, {0, -150});
    }
    goHint(engine, root.transform());
    GameObject& complete = levelCompleteScreen(engine, root.transform(), number, name);
    if (auto* ui = root.getComponent<UIManager>()) ui->UIMenus.push_back({std::string(N::LevelComplete), &complete});
    // The fader covers everything, the new screen included.
    if (GameObject* fader = byName(root, BattleHUDNames::Fader)) {
      fader->transform().setParent(nullptr, false);
      fader->transform().setParent(&root.transform(), false);
    }
    return root;
  });
}

}  // namespace qv::content
