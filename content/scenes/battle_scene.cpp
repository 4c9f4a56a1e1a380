#include "content/scenes/battle_scene.h"

#include <charconv>
#include <optional>
#include <string>

#include "content/scenes/arena.h"
#include "content/templates/animated_panel.h"
#include "content/templates/battle_hud.h"
#include "content/templates/combat_audio.h"
#include "content/templates/pause_overlay.h"
#include "content/templates/training_lab_panel.h"
#include "content/templates/result_popup.h"
#include "content/templates/roster_templates.h"
#include "game/battle/enemy_loader.h"
#include "game/battle/game_controller.h"
#include "game/ui/bindings_help.h"
#include "game/battle/game_state_controller.h"
#include "game/battle/global_player_data.h"
#include "game/battle/timer.h"
#include "game/battle/win_lose_popup.h"
#include "game/state/game_state_manager.h"
#include "game/combat/camera/camera_follow.h"
#include "game/combat/level/health_bar.h"
#include "game/combat/level/hud_player_portrait.h"
#include "game/combat/level/level_init.h"
#include "game/combat/level/player_spawn_point.h"
#include "game/combat/units/input_manager.h"
#include "game/services/photo_capture.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

constexpr ArenaSize kArena{};

/// The id in a setting, or `fallback` when the setting is not given or is not a positive number.
int settingId(std::string_view key, int fallback) {
  const std::optional<std::string> text = Settings::global().find(key);
  if (!text || text->empty()) return fallback;
  int id = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), id);
  if (ec == std::errc() && end == text->data() + text->size() && id > 0) return id;
  logWarning("Setting " + std::string(key) + " is not a roster id: " + *text);
  return fallback;
}

/// A battle started here on its own (no pair chosen on the main screen in this run) fights the
/// profile's current pair, or the pair of the settings game.fighter and game.opponent when given.
void chooseThePairWhenNoneWasChosen() {
  if (!Wux::GlobalPlayerData::Player1Prefab.get().empty() || !Wux::GlobalPlayerData::EnemyPrefab.get().empty()) return;
  const Wux::GameStateManager& gsm = Wux::GameStateManager::instance();
  Wux::GlobalPlayerData::Player1Prefab = fighterTemplateName(settingId("game.fighter", gsm.currentPlayer()));
  Wux::GlobalPlayerData::EnemyPrefab = opponentTemplateName(settingId("game.opponent", gsm.currentEnemy()));
  // The controller reads the training setting only for a battle started on its own, and by the
  // time it wakes the pair above is chosen: the setting is read here.
  Wux::GlobalPlayerData::isTraining = Settings::global().get(Wux::GameController::kTrainingSetting, "false") == "true";
}

/// The first object of that name below `root`, at any depth (inactive ones too).
/// The roster id in a template name such as "Fighter3"; 1 for any other name.
int idOf(std::string_view templateName, std::string_view prefix) {
  if (templateName.substr(0, prefix.size()) != prefix) return 1;
  const std::string_view digits = templateName.substr(prefix.size());
  int id = 1;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  return ec == std::errc() && end == digits.data() + digits.size() && id > 0 ? id : 1;
}

GameObject* byName(GameObject& root, std::string_view name) {
  for (Transform* child : root.transform().children()) {
    if (child->gameObject().name() == name) return &child->gameObject();
    if (GameObject* deeper = byName(child->gameObject(), name)) return deeper;
  }
  return nullptr;
}

template <class T>
T* componentAt(GameObject& root, std::string_view path) {
  GameObject* o = byName(root, path);
  return o ? o->getComponent<T>() : nullptr;
}

void buildBattle(Engine& engine) {
  chooseThePairWhenNoneWasChosen();
  GameObject& cameraObject = buildFightStage(engine, kArena);

  engine.build([&] {
    auto& follow = cameraObject.addComponent<CameraFollow>();
    // The follow puts the camera at the player's height minus heightOffset, and tilts it down
    // for a negative view angle.
    follow.distanceToTarget = 6.8f;
    follow.heightOffset = -1.9f;
    follow.viewAngle = -12;
    // Screen-left is world +x: the left limit is the greater x.
    follow.MinLeft = kArena.halfLength - 3.5f;
    follow.MaxRight = -(kArena.halfLength - 3.5f);

    engine.createObject("InputManager").addComponent<InputManager>();

    GameObject& level = engine.createObject("LevelInit");
    auto& init = level.addComponent<LevelInit>();
    init.createAudioPlayer = true;
    init.showMenuAtStart = "TouchScreenControls";

    // Screen-left is world +x: the player enters on the left, the opponent on the right.
    GameObject& spawnObject = engine.createObject("PlayerSpawnPoint");
    spawnObject.transform().localPosition = {2.0f, 0, 0};
    auto& spawn = spawnObject.addComponent<PlayerSpawnPoint>();
    spawn.defaultPlayerPrefab = Wux::GlobalPlayerData::Player1Prefab.get();
    GameObject& loaderObject = engine.createObject("EnemyLoader");
    loaderObject.transform().localPosition = {-2.0f, 0, 0};
    auto& loader = loaderObject.addComponent<Wux::EnemyLoader>();
    loader.enemyPrefab = Wux::GlobalPlayerData::EnemyPrefab.get();

    GameObject* hud = engine.instantiate(kBattleHUDTemplate);
    GameObject* pause = engine.instantiate(kPauseOverlayTemplate);
    GameObject* popup = engine.instantiate("WinLosePopUp");
    // Training's tools; outside training it switches itself off.
    engine.instantiate(kTrainingLabTemplate);

    GameObject& controllerObject = engine.createObject("GameController");
    controllerObject.addComponent<AudioSource>();
    auto& timer = controllerObject.addComponent<Wux::TImer>();
    auto& controller = controllerObject.addComponent<Wux::GameController>();
    auto& state = controllerObject.addComponent<Wux::GameStateController>();
    controller.playerSelector = &spawn;
    controller.enemySelector = &loader;
    controller.timer = &timer;
    controller.levelInitializer = &init;
    state.timer = &timer;
    timer.pauseAlert = pause;
    if (popup) {
      if (auto* p = popup->getComponent<Wux::WinLosePopUp>()) {
        controller.popUp = p;
        p->gameController = &controller;
      }
      if (auto* home = componentAt<Button>(*popup, kResultHomeButton)) {
        Handle<Wux::GameStateController> s(state);
        home->onClick.add([s] {
          if (s) s->showMainMenu();
        });
      }
    }
    if (hud) {
      namespace N = BattleHUDNames;
      // The keys and pad buttons in force, under the clock while the round begins.
      GameObject& help = engine.createObject("BindingsHelp", &hud->transform());
      help.setLayer(Layers::UI);
      help.addComponent<RectTransform>().place({0.5f, 1}, {1200, 30}, {0, -176});
      Text& helpText = help.addComponent<Text>();
      helpText.fontSize = 18;
      helpText.bold = true;
      helpText.wrap = false;
      helpText.color = Color::white();
      helpText.outlineColor = Color(0.14f, 0.09f, 0.2f, 0.9f);
      helpText.outlineWidth = 2;
      helpText.raycastTarget = false;
      help.addComponent<BindingsHelp>();
      timer.lblTimer = componentAt<Text>(*hud, "RoundClock");
      controller.lblStart = componentAt<Text>(*hud, "CenterLabel");
      controller.playerBar = componentAt<HealthBar>(*hud, N::PlayerBar);
      controller.enemyBar = componentAt<HealthBar>(*hud, N::EnemyBar);
      // The power-up art of the punch and kick controls.
      state.punchBtn = componentAt<Image>(*hud, "PunchButton");
      state.kickBtn = componentAt<Image>(*hud, "KickButton");
      if (GameObject* controls = byName(*hud, "TouchScreenControls")) {
        // The controls come on when the fight starts, after the countdown.
        if (auto* layer = controls->getComponent<Canvas>()) {
          layer->setEnabled(false);
          controller.uiLayer = layer;
        }
      }
      auto star = [&](const char* name) { return componentAt<Image>(*hud, name); };
      controller.pStar1 = star("PlayerStar1");
      controller.pStar2 = star("PlayerStar2");
      controller.pStar3 = star("PlayerStar3");
      controller.eStar1 = star("EnemyStar1");
      controller.eStar2 = star("EnemyStar2");
      controller.eStar3 = star("EnemyStar3");
      // The portraits of the pair fought.
      const int fighterId = idOf(Wux::GlobalPlayerData::Player1Prefab.get(), "Fighter");
      const int opponentId = idOf(Wux::GlobalPlayerData::EnemyPrefab.get(), "Opponent");
      if (auto* portrait = componentAt<HUDPlayerPortrait>(*hud, N::PlayerPortrait))
        portrait->PlayerHUDPortrait = "portrait-fighter-" + std::to_string(fighterId);
      if (auto* portrait = componentAt<Image>(*hud, N::EnemyPortrait))
        portrait->setSprite("portrait-opponent-" + std::to_string(opponentId));
      if (auto* button = componentAt<Button>(*hud, N::Pause)) {
        Handle<Wux::GameStateController> s(state);
        button->onClick.add([s] {
          if (s) s->pauseOrResumeGame();
        });
      }
    }
    if (pause) {
      Handle<Wux::GameStateController> s(state);
      if (auto* resume = componentAt<Button>(*pause, kResumeButton))
        resume->onClick.add([s] {
          if (s) s->pauseOrResumeGame();
        });
      if (auto* home = componentAt<Button>(*pause, kHomeButton))
        home->onClick.add([s] {
          if (s) s->showMainMenu();
        });
    }
    engine.createObject("PhotoCapture").addComponent<Wux::PhotoCapture>();

    // The loading overlay, over everything, for the way back to the main screen.
    GameObject& loadingCanvas = engine.createObject("LoadingCanvas");
    loadingCanvas.setLayer(Layers::UI);
    loadingCanvas.addComponent<Canvas>().sortOrder = 100;
    loadingCanvas.addComponent<RectTransform>().stretch();
    state.loadingUI = &buildLoadingOverlay(engine, loadingCanvas.transform()).gameObject();
  });
}

}  // namespace

void registerBattleScene(Engine& engine) { engine.registerScene(kBattleScene, buildBattle); }

}  // namespace qv::content
