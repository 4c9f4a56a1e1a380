#include "content/scenes/level_scene.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "content/scenes/level_data.h"
#include "content/scenes/level_stage.h"
#include "content/templates/animated_panel.h"
#include "content/templates/battle_hud.h"
#include "content/templates/content_folder.h"
#include "content/templates/level_hud.h"
#include "content/templates/pause_overlay.h"
#include "content/templates/power_up_panel.h"
#include "content/templates/roster_templates.h"
#include "content/templates/ui_pieces.h"
#include "game/battle/game_state_controller.h"
#include "game/battle/global_player_data.h"
#include "game/combat/camera/camera_follow.h"
#include "game/combat/enemy/enemy_ai.h"
#include "game/combat/level/enemy_wave_system.h"
#include "game/combat/level/hud_player_portrait.h"
#include "game/combat/level/kill_box.h"
#include "game/combat/level/level_pause.h"
#include "game/combat/level/level_init.h"
#include "game/combat/level/player_spawn_point.h"
#include "game/combat/units/cam_slow_motion_delay.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/input_manager.h"
#include "game/combat/units/player_combat.h"
#include "game/state/game_state_manager.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

// The camera of the level: further back and higher than the battle's, looking down a little more,
// so that a crowd spread in depth does not hide the player.
constexpr float kCameraDistance = 7.6f;
constexpr float kCameraHeight = 3.0f;
constexpr float kCameraViewAngle = -24;  // pitched down by 2·atan(24 / 180), about 15°
constexpr float kCameraFieldOfView = 38;
constexpr float kScreenAspect = 16.0f / 9.0f;
constexpr float kPlayerStart = 3.0f;
constexpr float kStartMargin = 2.5f;  // metres shown before the start wall
constexpr int kIgnoreRaycast = 2;  // the layer of areas and kill boxes: nothing walks into them

/// Half the width the camera sees on the fighting line: the wave's area ends at the screen's edge.
float halfViewWidth() {
  return kCameraDistance * std::tan(kCameraFieldOfView * 0.5f * 3.14159265f / 180.0f) * kScreenAspect;
}

/// Every level file read so far by this engine, or the error that kept it out.
struct LevelLibrary {
  std::map<int, std::optional<LevelData>> levels;
  std::map<int, std::string> errors;
};

const LevelData* levelData(Engine& engine, int number, std::string& error) {
  auto library = engine.resources().find<LevelLibrary>("LevelFiles");
  if (!library) {
    library = std::make_shared<LevelLibrary>();
    engine.resources().add("LevelFiles", library);
  }
  auto it = library->levels.find(number);
  if (it == library->levels.end()) {
    std::string e;
    it = library->levels.emplace(number, loadLevelFile(levelsFolder(), number, e)).first;
    if (!it->second) library->errors[number] = e;
  }
  if (!it->second) {
    error = library->errors[number];
    return nullptr;
  }
  return &*it->second;
}

/// The level number this scene is played as: the one chosen through the game state when it
/// leads here (levels above 15 come round to these scenes again), else the scene's own.
int playedLevel(int number) {
  const int chosen = Wux::GameStateManager::instance().levelToLoad;
  if (chosen >= 1 && Wux::GameStateManager::levelSceneName(chosen) == levelSceneName(number)) return chosen;
  return number;
}

std::string fighterTemplate() {
  const std::string& chosen = Wux::GlobalPlayerData::Player1Prefab.get();
  if (!chosen.empty()) return chosen;
  return fighterTemplateName(Wux::GameStateManager::instance().currentPlayer());
}

int idOf(const std::string& templateName) {
  const std::string digits = templateName.rfind("Fighter", 0) == 0 ? templateName.substr(7) : "";
  int id = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 1;
    id = id * 10 + (c - '0');
  }
  return id > 0 ? id : 1;
}

GameObject* byName(GameObject& root, std::string_view name) {
  for (Transform* child : root.transform().children()) {
    if (child->gameObject().name() == name) return &child->gameObject();
    if (GameObject* deeper = byName(child->gameObject(), name)) return deeper;
  }
  return nullptr;
}

void onClick(GameObject& root, std::string_view name, std::function<void()> action) {
  if (GameObject* o = byName(root, name))
    if (auto* button = o->getComponent<Button>()) button->onClick.add(std::move(action));
}

/// One enemy of a wave, switched on (the wave system hides it until its wave), as tough as
/// the level makes it.
GameObject* spawnEnemy(Engine& engine, const LevelEnemy& e, float length) {
  GameObject* enemy = engine.instantiate(opponentTemplateName(e.opponent),
                                         Vec3{stageX(length, e.at.distance), 0, e.at.depth},
                                         Quat::axisAngle(Vec3::up(), 180));
  if (!enemy) return nullptr;
  if (auto* ai = enemy->getComponent<EnemyAI>()) {
    ai->enableAI = true;
    if (e.attackInterval) ai->attackInterval = *e.attackInterval;
    if (e.defendChance) ai->defendChance = *e.defendChance;
  }
  if (auto* health = enemy->getComponent<HealthSystem>(); health && e.hp) {
    health->MaxHp = *e.hp;
    health->CurrentHp = *e.hp;
  }
  return enemy;
}

/// The wave's area: the camera's limit, later the trigger of the next wave. Switched off until
/// the wave system opens it.
BoxCollider& areaBox(Engine& engine, const LevelWave& wave, int index, float length) {
  GameObject& o = engine.createObject("WaveArea" + std::to_string(index + 1));
  o.setLayer(kIgnoreRaycast);
  o.transform().localPosition = {stageX(length, wave.areaEnd), 1.5f, 0};
  auto& box = o.addComponent<BoxCollider>();
  box.size = {1, 3, 2 * kStageHalfDepth + 2};
  box.setEnabled(false);
  o.setActive(false);
  return box;
}

/// What the end of a level means for the game state: a won level allows the next one, and the
/// power-ups bought for it are used up either way, won or lost, as at the end of a battle.
class LevelOutcome : public Component {
 public:
  Handle<EnemyWaveSystem> waves;
  int level = 0;

  std::string typeName() const override { return "LevelOutcome"; }

 protected:
  void start() override {
    if (EnemyWaveSystem* w = waves.get())
      w->onLevelComplete.add([this](int) {
        Wux::GameStateManager::instance().levelCompleted(level);
        useUpPowerUps();
      }, this);
    if (GameObject* player = engine().findWithTag("Player"))
      if (auto* combat = player->getComponent<PlayerCombat>()) {
        combat->onPlayerDied.add([](GameObject*) { useUpPowerUps(); }, this);
        player_ = combat;
      }
  }
  void onDestroy() override {
    if (EnemyWaveSystem* w = waves.get()) w->onLevelComplete.removeAll(this);
    if (PlayerCombat* p = player_.get()) p->onPlayerDied.removeAll(this);
  }

 private:
  static void useUpPowerUps() {
    Wux::GameStateManager& gsm = Wux::GameStateManager::instance();
    gsm.isDoubleKick = false;
    gsm.isDoublePunch = false;
  }
  Handle<PlayerCombat> player_;
};

/// The message a level without a readable file shows, with the way home.
void buildUnreadableLevel(Engine& engine, int number) {
  engine.build([&] {
    GameObject& cameraObject = engine.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.addComponent<Camera>().background = Color::hex(0x1b1f3b);
    GameObject& root = engine.createObject("LevelUnreadable");
    root.setLayer(Layers::UI);
    root.addComponent<Canvas>();
    root.addComponent<RectTransform>().stretch();
    GameObject& message = uiElement(engine, root.transform(), "Message", {1000, 80}, {0, 60});
    caption(engine, message.transform(), "Level " + std::to_string(number) + " could not be read", 40);
    GameObject& home = uiElement(engine, root.transform(), "Home", {200, 68}, {0, -60});
    Image& image = slicedPlate(home, "button-primary", Color::hex(0xff9a3c));
    auto& button = home.addComponent<Button>();
    button.targetGraphic = &image;
    caption(engine, home.transform(), "HOME", 26);
    button.onClick.add([] { Wux::GameStateManager::instance().showMainMenu(); });
  });
}

}  // namespace

std::string levelSceneName(int number) { return "Level" + std::to_string(number); }

std::string levelsFolder() { return contentFolder() + "/levels"; }

void buildLevelScene(Engine& engine, int number) {
  std::string error;
  const LevelData* level = levelData(engine, number, error);
  if (!level) {
    logError("Level " + std::to_string(number) + " cannot be played: " + error);
    buildUnreadableLevel(engine, number);
    return;
  }
  const float length = level->length;
  const int played = playedLevel(number);
  std::vector<float> gates;
  for (const LevelWave& w : level->waves) gates.push_back(w.areaEnd);
  if (Wux::GlobalPlayerData::Player1Prefab.get().empty()) Wux::GlobalPlayerData::Player1Prefab = fighterTemplate();
  GameObject& cameraObject = buildLevelStage(engine, level->theme, length, gates);

  engine.build([&] {
    const float halfView = halfViewWidth();
    auto& follow = cameraObject.addComponent<CameraFollow>();
    follow.distanceToTarget = kCameraDistance;
    follow.heightOffset = -kCameraHeight;
    follow.viewAngle = kCameraViewAngle;
    // Screen-left is world +x: the left limit is the greater x. A little of the start's wall
    // shows at the left, so that a fighter knocked back against it stays whole on screen; each
    // wave's area ends at the screen's right edge.
    follow.MinLeft = stageX(length, halfView - kStartMargin);
    follow.MaxRight = stageX(length, length - halfView);
    follow.UseWaveAreaCollider = true;
    follow.AreaColliderViewOffset = halfView;
    cameraObject.getComponent<Camera>()->fieldOfView = kCameraFieldOfView;
    cameraObject.addComponent<CamSlowMotionDelay>();

    // The wave system first: it hides the enemies before any of them wakes.
    GameObject& wavesObject = engine.createObject("EnemyWaveSystem");
    auto& waves = wavesObject.addComponent<EnemyWaveSystem>();
    waves.MaxAttackers = level->maxAttackers;
    waves.levelNumber = played;
    waves.activateSlowMotionOnLastHit = level->slowMotionOnLastHit;
    auto& outcome = wavesObject.addComponent<LevelOutcome>();
    outcome.waves = &waves;
    outcome.level = played;

    engine.createObject("InputManager").addComponent<InputManager>();
    GameObject& init = engine.createObject("LevelInit");
    auto& levelInit = init.addComponent<LevelInit>();
    levelInit.createAudioPlayer = true;
    levelInit.showMenuAtStart = InputManager::kTouchScreenControls;

    GameObject& spawnObject = engine.createObject("PlayerSpawnPoint");
    spawnObject.transform().localPosition = {stageX(length, kPlayerStart), 0, 0};
    spawnObject.addComponent<PlayerSpawnPoint>().defaultPlayerPrefab = Wux::GlobalPlayerData::Player1Prefab.get();

    for (size_t i = 0; i < level->waves.size(); ++i) {
      const LevelWave& w = level->waves[i];
      EnemyWave wave;
      wave.WaveName = w.name;
      wave.AreaCollider = &areaBox(engine, w, static_cast<int>(i), length);
      for (const LevelEnemy& e : w.enemies)
        if (GameObject* enemy = spawnEnemy(engine, e, length)) wave.EnemyList.emplace_back(*enemy);
      waves.EnemyWaves.push_back(std::move(wave));
    }
    for (const LevelProp& prop : level->props)
      if (engine.hasTemplate(prop.kind))
        engine.instantiate(prop.kind, Vec3{stageX(length, prop.at.distance), 0, prop.at.depth}, Quat{});

    // A net under the whole stage: whatever falls off is gone, and a fallen player starts over.
    GameObject& net = engine.createObject("KillBox");
    net.setLayer(kIgnoreRaycast);
    net.transform().localPosition = {0, -6, 0};
    auto& netBox = net.addComponent<BoxCollider>();
    netBox.size = {length + 60, 2, 60};
    netBox.isTrigger = true;
    net.addComponent<KillBox>().RestartOnPlayerKill = true;

    GameObject& controllerObject = engine.createObject("GameStateController");
    controllerObject.addComponent<AudioSource>();
    auto& state = controllerObject.addComponent<Wux::GameStateController>();

    GameObject& hud = buildLevelHUD(engine, played, level->name, waves);
    if (GameObject* portrait = byName(hud, "PlayerPortrait"))
      if (auto* p = portrait->getComponent<HUDPlayerPortrait>())
        p->PlayerHUDPortrait = "portrait-fighter-" + std::to_string(idOf(Wux::GlobalPlayerData::Player1Prefab.get()));
    // Above the level's screen: the power-up panel that NEXT opens, the coins screen it may
    // open, and the loading overlay, which covers everything while the next scene loads.
    Wux::PowerUpUI& powerUps = buildPowerUpPanel(engine, hud.transform());
    Wux::InAppUI& coinsScreen = Wux::InAppUI::build(engine, hud.transform());
    Wux::LoadingScene& loading = buildLoadingOverlay(engine, hud.transform());
    powerUps.inAppUi = &coinsScreen;
    powerUps.loadingUI = &loading.transform();
    state.powerUI = &powerUps.gameObject();
    state.loadingUI = &loading.gameObject();
    Handle<Wux::GameStateController> controller(state);
    Handle<Wux::LoadingScene> overlay(loading);
    Engine* e = &engine;
    onClick(hud, LevelHUDNames::Next, [controller, overlay, played] {
      // The power-up panel comes first when the scene has one; else the next level at once.
      if (Wux::GameStateController* c = controller.get(); c && c->powerUI) {
        c->loadLevel(played + 1);
        return;
      }
      if (Wux::LoadingScene* o = overlay.get()) o->startAnimation();
      Wux::GameStateManager::instance().loadLevel(played + 1);
    });
    onClick(hud, LevelHUDNames::Replay, [overlay, e] {
      if (Wux::LoadingScene* o = overlay.get()) o->startAnimation();
      e->loadScene(e->activeScene());
    });
    // Home is the older main screen, whose level grid the level mode is played from; a level
    // left paused must not keep it frozen.
    // The pause: no round clock here, so the level's own, behind the battle's overlay.
    GameObject* pauseOverlay = engine.instantiate(kPauseOverlayTemplate);
    auto& pause = wavesObject.addComponent<LevelPause>();
    pause.waves = &waves;
    pause.pauseAlert = pauseOverlay;
    pause.pauseButton = byName(hud, BattleHUDNames::Pause);
    Handle<LevelPause> pauseControl(pause);
    Handle<GameObject> pauseHandle(pauseOverlay);
    auto home = [overlay, pauseControl, pauseHandle, e] {
      if (LevelPause* p = pauseControl.get()) p->abandonPause();
      e->time().setTimeScale(1.0);
      if (GameObject* p = pauseHandle.get()) p->setActive(false);  // it is drawn above the loading overlay
      if (Wux::LoadingScene* o = overlay.get()) o->startAnimation();
      Wux::GameStateManager::instance().showMainMenu();
    };
    for (std::string_view screen : {LevelHUDNames::LevelComplete, BattleHUDNames::GameOver})
      if (GameObject* s = byName(hud, screen)) onClick(*s, LevelHUDNames::Home, home);

    auto pauseOrResume = [pauseControl] {
      if (LevelPause* p = pauseControl.get()) p->PauseOrResumeGame();
    };
    onClick(hud, BattleHUDNames::Pause, pauseOrResume);
    if (pauseOverlay) {
      onClick(*pauseOverlay, kResumeButton, pauseOrResume);
      onClick(*pauseOverlay, kHomeButton, home);
    }
  });
}

void registerLevelScenes(Engine& engine) {
  for (int n = 1; n <= kLevelScenes; ++n)
    engine.registerScene(levelSceneName(n), [n](Engine& e) { buildLevelScene(e, n); });
}

}  // namespace qv::content
