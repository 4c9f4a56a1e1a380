// A headless battle: the game state, recording alert and analytics, manual ads, and a small
// battle scene "Game" with both fighters, the round clock, the result popup, the stars, the
// state controller and the battle controller. Rounds are driven through the controller's
// handlers; each new round is a fresh load of the scene, as in the game.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/templates/combat_templates.h"
#include "content/templates/result_popup.h"
#include "game/battle/battle_manager.h"
#include "game/battle/enemy_loader.h"
#include "game/battle/game_controller.h"
#include "game/battle/game_state_controller.h"
#include "game/battle/global_player_data.h"
#include "game/battle/timer.h"
#include "game/battle/win_lose_popup.h"
#include "game/combat/enemy/enemy_ai.h"
#include "game/combat/level/player_spawn_point.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/player_combat.h"
#include "game/services/admob_controller.h"
#include "game/services/app_tracking_manger.h"
#include "game/services/facebook_handler.h"
#include "game/state/game_state_fixture.h"
#include "platform/audio.h"
#include "platform/headless/ads_headless.h"
#include "platform/physics.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace qv::test {

using Wux::BattleManager;
using Wux::BattleResult;
using Wux::GameController;
using Wux::GameStateController;
using Wux::GlobalPlayerData;

class BattleSceneTest : public GameStateTest {
 protected:
  static constexpr int kReward = 35;
  static constexpr int kRoundSeconds = 60;

  BattleSceneTest() {
    Settings& settings = Settings::global();
    settings.set("game.round_seconds", std::to_string(kRoundSeconds));
    for (const char* unit : {"banner", "rewarded", "interstitial", "static"})
      settings.set(std::string("ads.unit.") + unit, std::string("test/") + unit);
    content::registerCombatTemplates(engine);
    addSprites(engine.resources());
    youWin = std::make_shared<AudioClip>("you-win", 44100, std::vector<float>(4410, 0.1f));
    youLose = std::make_shared<AudioClip>("you-lose", 44100, std::vector<float>(4410, 0.1f));
    music = std::make_shared<AudioClip>("music", 44100, std::vector<float>(44100, 0.1f));

    // The roster the unlock rule walks: opponent 1 unlocked (a fresh profile), 2 and 3 locked.
    for (int id : {1, 2, 3}) gsm().enemies.push_back(Wux::CharacterModel{id, "opponent", {}, {}, "100", ""});
    gsm().battleWonReward = kReward;
    GlobalPlayerData::Player1Prefab = std::string(content::kPlayerFighterTemplate);
    GlobalPlayerData::EnemyPrefab = std::string(content::kEnemyFighterTemplate);

    // The ads start once, as the first scene starts them; interstitials load when the test says.
    engine.createObject("AppTracking").addComponent<Wux::AppTrackingManger>();
    frames(1);

    engine.registerScene("Game", [this](Engine& e) { buildBattleScene(e); });
    engine.registerScene("FL-MainScreen", [](Engine&) {});
  }

  static void addSprites(Resources& resources) {
    for (const char* name : {"star-fill", "star-empty", "kick-2x", "punch-2x"})
      resources.add<Sprite>(name, std::make_shared<Sprite>(Sprite{name, "", {64, 64}, {}, 0, 0, 0}));
  }

  /// Loads the battle scene and runs its first frame (the start hooks).
  void loadBattle() {
    engine.loadScene("Game");
    frames(2);
  }

  // The scene ------------------------------------------------------------------------------

  static Image& star(Engine& e, Transform& parent, const std::string& name) {
    GameObject& o = e.createObject(name, &parent);
    Image& image = o.addComponent<Image>();
    image.setSprite("star-empty");
    return image;
  }

  void buildBattleScene(Engine& e) {
    GameObject& services = e.createObject("Services");
    services.addComponent<Wux::facebookHandler>();

    GameObject& floor = e.createObject("Floor");
    floor.setLayer(Layers::Environment);
    floor.transform().localPosition = {0, -0.5f, 0};
    floor.addComponent<BoxCollider>().size = {40, 1, 20};

    GameObject& spawn = e.createObject("PlayerSpawnPoint");
    spawn.transform().localPosition = {-2, 0, 0};
    auto& spawnPoint = spawn.addComponent<PlayerSpawnPoint>();
    // A scene started on its own names its fighter itself.
    const std::string& chosen = GlobalPlayerData::Player1Prefab;
    spawnPoint.defaultPlayerPrefab = chosen.empty() ? std::string(content::kPlayerFighterTemplate) : chosen;
    GameObject& loader = e.createObject("EnemyLoader");
    loader.transform().localPosition = {2, 0, 0};
    auto& enemyLoader = loader.addComponent<Wux::EnemyLoader>();

    GameObject& hud = e.createObject("HUD");
    hud.addComponent<Canvas>();
    Text& startLabel = e.createObject("StartLabel", &hud.transform()).addComponent<Text>();
    Text& timerLabel = e.createObject("TimerLabel", &hud.transform()).addComponent<Text>();
    GameObject& pauseOverlay = e.createObject("PauseAlert", &hud.transform());
    GameObject& controls = e.createObject("Controls");
    Canvas& controlsLayer = controls.addComponent<Canvas>();
    controlsLayer.setEnabled(false);

    GameObject& timerObject = e.createObject("Timer");
    auto& timer = timerObject.addComponent<Wux::TImer>();
    timer.lblTimer = &timerLabel;
    timer.pauseAlert = &pauseOverlay;

    GameObject& popUpObject = content::buildResultPopup(e, &hud.transform());
    auto* popUp = popUpObject.getComponent<Wux::WinLosePopUp>();

    GameObject& stateObject = e.createObject("GameState");
    stateObject.addComponent<AudioSource>();
    auto& state = stateObject.addComponent<GameStateController>();
    state.youWin = youWin;
    state.youLose = youLose;
    state.timer = &timer;
    state.isTestMode = testMode;
    state.kickBtn = &e.createObject("KickButton", &hud.transform()).addComponent<Image>();
    state.punchBtn = &e.createObject("PunchButton", &hud.transform()).addComponent<Image>();
    state.loadingUI = &e.createObject("Loading", &hud.transform());
    state.loadingUI->setActive(false);

    GameObject& controllerObject = e.createObject("GameController");
    controllerObject.addComponent<AudioSource>().clip = music;
    auto& controller = controllerObject.addComponent<GameController>();
    controller.playerSelector = &spawnPoint;
    controller.enemySelector = &enemyLoader;
    controller.popUp = popUp;
    controller.timer = &timer;
    controller.uiLayer = &controlsLayer;
    controller.lblStart = &startLabel;
    controller.pStar1 = &star(e, hud.transform(), "P1");
    controller.pStar2 = &star(e, hud.transform(), "P2");
    controller.pStar3 = &star(e, hud.transform(), "P3");
    controller.eStar1 = &star(e, hud.transform(), "E1");
    controller.eStar2 = &star(e, hud.transform(), "E2");
    controller.eStar3 = &star(e, hud.transform(), "E3");
    if (popUp) popUp->gameController = &controller;
    ++scenesBuilt;
  }

  // What the scene holds now -------------------------------------------------------------

  GameController& controller() const {
    auto* c = engine.findObjectOfType<GameController>();
    EXPECT_NE(c, nullptr);
    return *c;
  }
  Wux::TImer& timer() const { return *controller().timer; }
  Wux::WinLosePopUp& popUp() const { return *controller().popUp; }
  GameStateController& state() const { return *GameStateController::instance(); }
  HealthSystem& playerHp() const { return *controller().player->gameObject().getComponent<HealthSystem>(); }
  HealthSystem& enemyHp() const { return *controller().enemy->gameObject().getComponent<HealthSystem>(); }
  GameObject& playerObject() const { return controller().player->gameObject(); }
  GameObject& enemyObject() const { return controller().enemy->gameObject(); }
  std::string startLabel() const {
    const Text* t = controller().lblStart.get();
    return t && t->gameObject().activeSelf() ? t->text : "";
  }
  bool controlsOn() const { return controller().uiLayer->enabled(); }
  static bool shown(const Handle<Button>& b) { return b && b->gameObject().activeInHierarchy(); }
  bool popUpShown() const { return popUp().gameObject().activeInHierarchy(); }
  /// The stars filled on each side, as "P:E".
  std::string stars() const {
    auto filled = [](std::initializer_list<const Image*> row) {
      int n = 0;
      for (const Image* i : row) n += i->spriteName() == "star-fill" ? 1 : 0;
      return std::to_string(n);
    };
    const GameController& c = controller();
    return filled({c.pStar1.get(), c.pStar2.get(), c.pStar3.get()}) + ":" +
           filled({c.eStar1.get(), c.eStar2.get(), c.eStar3.get()});
  }
  static Wux::AdmobController& admob() { return Wux::AdmobController::shared(); }
  static BattleManager& bm() { return BattleManager::shared(); }
  static std::string score() { return std::to_string(bm().playerWon()) + ":" + std::to_string(bm().enemyWon()); }

  // Time -----------------------------------------------------------------------------------

  /// Runs frames for `seconds` of real time (slow motion and pauses go on at that pace).
  void runReal(double seconds) {
    const double end = engine.time().unscaledTime() + seconds - 1e-9;
    while (engine.time().unscaledTime() < end) engine.tick();
  }
  /// Runs frames for `seconds` of game time; false when it did not pass within `limit` real s.
  bool runGame(double seconds, double limit = 120) {
    const double end = engine.time().time() + seconds - 1e-9;
    const double stopAt = engine.time().unscaledTime() + limit;
    while (engine.time().time() < end) {
      if (engine.time().unscaledTime() > stopAt) return false;
      engine.tick();
    }
    return true;
  }
  /// Past the countdown: the fight is on.
  void toFight() { ASSERT_TRUE(runGame(GameController::kCountdownSeconds + 0.05)); }
  /// Ends the fought round with a death on one side and runs to the next round's scene (or
  /// the end of the battle), with no interstitial in between.
  void winRound() { finishRound(true); }
  void loseRound() { finishRound(false); }
  void finishRound(bool playerWins) {
    const int before = scenesBuilt;
    if (playerWins)
      controller().onEnemyDead(&enemyObject());
    else
      controller().onPlayerDead(&playerObject());
    ASSERT_TRUE(runGame(GameController::kSlowMotionSeconds + 0.05));
    if (bm().round == 1 && bm().playerWon() == 0 && bm().enemyWon() == 0) return;  // battle over
    ASSERT_TRUE(runGame(GameController::kBetweenRoundsSeconds + 0.1));
    frames(2);
    ASSERT_EQ(scenesBuilt, before + 1);
  }
  /// Lets the clock of the running round run out; returns in the frame of the time-up.
  void runOutTheClock() {
    timer().time = 0.05f;
    for (int i = 0; i < 30 && startLabel() != "Times UP!"; ++i) engine.tick();
    ASSERT_EQ(startLabel(), "Times UP!");
  }

  HeadlessAds ads{engine, HeadlessAds::FillMode::Manual};
  bool testMode = false;
  int scenesBuilt = 0;
  AudioClipPtr youWin, youLose, music;
};

}  // namespace qv::test
