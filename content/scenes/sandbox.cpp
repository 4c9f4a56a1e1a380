/*
 * Sets up a small test fight of one player against one opponent that starts and restarts by
 * itself. buildSandbox creates the stage, the fighters, the props and the HUD, and hands the
 * fighters to the camera and the health bars. The referee and the HUD do not know each other: both
 * listen to HealthSystem::onHealthChange, one to end the round and the other to fill the bars. The
 * round ends by loading the same scene again, so all state kept here starts afresh with new
 * components.
 */
#include "content/scenes/sandbox.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/scenes/arena.h"
#include "content/templates/combat_audio.h"
#include "content/templates/combat_templates.h"
#include "content/templates/touch_screen_controls.h"
#include "game/combat/enemy/enemy_manager.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/input_manager.h"
#include "game/combat/units/player_combat.h"
#include "game/combat/units/player_movement.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

// Shared by the stage builder and the camera's limits, so the camera stays matched to the floor
// that was built.
constexpr ArenaSize kArena{};

/// Starts the fight a moment after the scene loads, and the scene again a few seconds after a
/// side has died.
class SandboxReferee : public Component {
 public:
  float startDelay = 1.0f;
  float restartDelay = 3.0f;

  SandboxReferee() {
    // invoke finds these methods by their text names, so the strings here and in the invoke calls
    // must stay the same.
    bindMethod("StartFight", [this] { startFight(); });
    bindMethod("Restart", [this] { engine().loadScene(kSandboxScene); });
  }
  std::string typeName() const override { return "SandboxReferee"; }

 protected:
  void onEnable() override {
    // The event outlives this component and the lambda captures this, so the returned id is kept
    // and used in onDisable to remove the listener.
    listener_ = HealthSystem::onHealthChange.add([this](float percentage, GameObject* unit) {
      if (percentage > 0 || !unit || over_) return;
      // Units with other tags may also run out of health; they must not end the round.
      if (!unit->compareTag("Player") && !unit->compareTag("Enemy")) return;
      // Set at the first death and not cleared, so a second death or repeated zero events during
      // the three second wait do not schedule another restart. The reloaded scene brings a new
      // referee with the flag down.
      over_ = true;
      invoke("Restart", restartDelay);
    });
  }
  void onDisable() override { HealthSystem::onHealthChange.remove(listener_); }
  void start() override { invoke("StartFight", startDelay); }

 private:
  void startFight() {
    // Runs one second after the start and switches on the AI of the enemies registered at that
    // moment; an enemy that joins later is not touched by it.
    for (const auto& enemy : EnemyManager::getActiveEnemies())
      if (auto* ai = enemy->getComponent<EnemyRegistryLink>()) ai->linkSetEnableAI(true);
  }
  std::uint64_t listener_ = 0;
  bool over_ = false;
};

/// Keeps both fighters in view: the camera slides along the fighting line to their midpoint.
class SandboxCamera : public Component {
 public:
  float height = 1.9f, distance = 6.8f, lookHeight = 1.0f;
  float follow = 4.0f;  // per second
  /// The two fighters, set by the scene.
  Handle<GameObject> player, enemy;
  std::string typeName() const override { return "SandboxCamera"; }

 protected:
  // Runs late in the frame so that it sees the fighters where this frame's updates have left them.
  void lateUpdate() override {
    float x = 0;
    int n = 0;
    for (const Handle<GameObject>& fighter : {player, enemy})
      if (GameObject* g = fighter.get(); g && g->activeInHierarchy()) {
        x += g->transform().position().x;
        ++n;
      }
    // With fighters at 2 and -2 the target is 0. If just one is active the target is that fighter,
    // and with none it stays 0, the middle of the arena.
    if (n > 0) x /= static_cast<float>(n);
    // Stops the camera 3 units before either end. std::clamp needs its lower bound not above the
    // upper, so halfLength must be at least 3.
    const float limit = kArena.halfLength - 3.0f;
    x = std::clamp(x, -limit, limit);
    // The share of the remaining way covered this frame: at 60 frames a second 4 / 60, or about 7
    // percent. The cap at 1 keeps a frame longer than a quarter second from overshooting the
    // target.
    const float t = std::min(1.0f, follow * static_cast<float>(engine().time().deltaTime()));
    // The first frame jumps straight to the target, so the scene does not open with a slide from
    // the centre.
    current_ = first_ ? x : current_ + (x - current_) * t;
    first_ = false;
    transform().localPosition = {current_, height, distance};
    transform().lookAt({current_, lookHeight, 0});
  }

 private:
  float current_ = 0;
  bool first_ = true;
};

/// The two health bars at the top: the player's (blue) on the left, the opponent's (red) on the
/// right, filled by the health-change event.
class SandboxHud : public Component {
 public:
  Handle<Image> playerFill, enemyFill;
  Handle<GameObject> player, enemy;
  std::string typeName() const override { return "SandboxHud"; }

 protected:
  void onEnable() override {
    listener_ = HealthSystem::onHealthChange.add([this](float percentage, GameObject* unit) {
      // unit is tested first because an event without a unit would otherwise match an empty
      // fighter handle. The handles are read when the event arrives, so the builder can set them
      // after adding the component. The value goes into fillAmount unscaled.
      if (unit && player == unit && playerFill) playerFill->fillAmount = percentage;
      if (unit && enemy == unit && enemyFill) enemyFill->fillAmount = percentage;
    });
  }
  void onDisable() override { HealthSystem::onHealthChange.remove(listener_); }

 private:
  std::uint64_t listener_ = 0;
};

// Builds a dark plate with the coloured fill inset by 4 on each side and a name below it, and
// returns the fill image for the HUD to drive.
Image& bar(Engine& engine, Transform& parent, const char* name, Vec2 anchor, Vec2 position, Color fill, bool fromRight,
           const std::string& label) {
  GameObject& plate = engine.createObject(std::string(name) + "Bar", &parent);
  plate.setLayer(Layers::UI);
  plate.addComponent<RectTransform>().place(anchor, {460, 34}, position);
  plate.addComponent<Image>().color = Color(0, 0, 0, 0.45f);
  GameObject& inner = engine.createObject(std::string(name) + "Fill", &plate.transform());
  inner.setLayer(Layers::UI);
  inner.addComponent<RectTransform>().stretch({4, 4, 4, 4});
  auto& image = inner.addComponent<Image>();
  image.color = fill;
  image.type = Image::Type::Filled;
  image.fillMethod = Image::FillMethod::Horizontal;
  // The fill is held at the bar's outer end, so the two bars shrink away from the middle of the
  // screen, each towards its own side.
  image.fillOrigin = fromRight ? 1 : 0;
  GameObject& caption = engine.createObject(std::string(name) + "Name", &plate.transform());
  caption.setLayer(Layers::UI);
  caption.addComponent<RectTransform>().place({fromRight ? 1.0f : 0.0f, 0}, {300, 40},
                                               {fromRight ? -10.0f : 10.0f, -30});
  auto& text = caption.addComponent<Text>();
  text.text = label;
  text.bold = true;
  text.fontSize = 26;
  text.alignment = fromRight ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft;
  text.outlineColor = Color(0, 0, 0, 0.8f);
  return image;
}

// For props the fight can do without: a template that is not registered is skipped.
void place(Engine& engine, std::string_view templateName, Vec3 at) {
  if (engine.hasTemplate(templateName)) engine.instantiate(templateName, at, Quat{});
}

void buildSandbox(Engine& engine) {
  // The stage comes first because it supplies the camera object that the follow component is added
  // to.
  GameObject& cameraObject = buildFightStage(engine, kArena);
  engine.build([&] {
    auto& follow = cameraObject.addComponent<SandboxCamera>();

    engine.createObject("InputManager").addComponent<InputManager>();
    engine.instantiate(kCombatAudioTemplate);
    // Screen-left is world +x: the player starts on the left, the opponent on the right.
    GameObject* player = engine.instantiate(kPlayerFighterTemplate, Vec3{2.0f, 0, 0}, Quat{});
    GameObject* enemy = engine.instantiate(kEnemyFighterTemplate, Vec3{-2.0f, 0, 0},
                                           Quat::axisAngle(Vec3::up(), 180));
    follow.player = player;
    follow.enemy = enemy;
    if (player) {
      // It faces the opponent (Right, towards world -x) from the start, as a spawn point puts it.
      if (auto* movement = player->getComponent<PlayerMovement>()) movement->currentDirection = DIRECTION::Right;
      // Movement and combat each keep their own direction, so both are set to the same value.
      if (auto* combat = player->getComponent<PlayerCombat>()) combat->currentDirection = DIRECTION::Right;
      player->transform().lookAt(player->transform().position() + Vec3{0, 0, 1});
    }

    // Z of 1 puts the first two props nearer to the camera than the fighting line, and -1.5 puts
    // the crate and the pot behind it.
    place(engine, "HealthGourd", {2.8f, 0, 1.0f});
    place(engine, "BokkenPickup", {-2.8f, 0, 1.0f});
    place(engine, "WoodenCrate", {3.6f, 0, -1.5f});
    place(engine, "ClayPot", {-3.6f, 0, -1.5f});

    GameObject& hudRoot = engine.createObject("HUD");
    hudRoot.setLayer(Layers::UI);
    hudRoot.addComponent<Canvas>();
    hudRoot.addComponent<RectTransform>().stretch();
    auto& hud = hudRoot.addComponent<SandboxHud>();
    hud.player = player;
    hud.enemy = enemy;
    // If a fighter could not be created its bar is still built, with an empty name, and the HUD's
    // handle for it stays empty.
    hud.playerFill = &bar(engine, hudRoot.transform(), "Player", {0, 1}, {60, -40}, Color::hex(0x2a6fdb), false,
                          player ? "KAI" : "");
    hud.enemyFill = &bar(engine, hudRoot.transform(), "Enemy", {1, 1}, {-60, -40}, Color::hex(0xdb2a4a), true,
                         enemy ? "RONIN" : "");

    engine.instantiate(kTouchScreenControlsTemplate);
    engine.createObject("Referee").addComponent<SandboxReferee>();
  });
}

}  // namespace

// The referee restarts the round by loading kSandboxScene, so the builder has to be registered
// under that same name.
void registerSandbox(Engine& engine) { engine.registerScene(kSandboxScene, buildSandbox); }

}  // namespace qv::content
