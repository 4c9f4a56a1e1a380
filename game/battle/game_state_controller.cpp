#include "game/battle/game_state_controller.h"

#include "game/battle/timer.h"
#include "game/services/vantro_ads_manager.h"
#include "game/ui/panel_visibility.h"
#include "game/state/game_state_manager.h"
#include "game/ui/loading_scene.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace Wux {

namespace {

bool settingIsTrue(const char* key) { return qv::Settings::global().get(key, "false") == "true"; }

/// Calls `method` on the first component of `object` that has it; false when none has.
bool callOnObject(qv::GameObject& object, std::string_view method, const qv::Arg& arg = {}) {
  for (const auto& c : object.components())
    if (!c->destroyed() && c->hasMethod(method)) return c->callMethod(method, arg);
  return false;
}

}  // namespace

qv::ProcessValue<qv::Handle<GameStateController>>& GameStateController::published() {
  static qv::ProcessValue<qv::Handle<GameStateController>> value;
  return value;
}

GameStateController* GameStateController::instance() { return published().get().get(); }

GameStateController::GameStateController() : isTestMode(settingIsTrue(kTestBuildSetting)) {
  bindMethod("showMainMenu", [this] { showMainMenu(); });
  bindMethod("showLevelManager", [this] { showLevelManager(); });
  bindMethod("pauseOrResumeGame", [this] { pauseOrResumeGame(); });
  bindMethod("loadLevel", [this](const qv::Arg& a) {
    if (const int* level = std::any_cast<int>(&a)) loadLevel(*level);
  });
}

void GameStateController::awake() {
  // The test flag is in place before any start hook of the scene reads it (the battle
  // controller sets the fighters up from it), whatever order the starts run in.
  GameStateManager::instance().isTesting = isTestMode;
}

void GameStateController::start() {
  engine().time().setTimeScale(1.0);
  hideLoadingPanel();
  published() = qv::Handle<GameStateController>(*this);
  audioSource = gameObject().getComponent<qv::AudioSource>();
  applyPowerUpArt();
  GameStateManager::instance().isTesting = isTestMode;
}

void GameStateController::onDestroy() {
  if (instance() == this) published() = qv::Handle<GameStateController>();
}

void GameStateController::hideLoadingPanel() {
  qv::GameObject* panel = loading.get();
  if (!panel) return;
  if (!callOnObject(*panel, "Hide")) panel->setActive(false);
}

void GameStateController::applyPowerUpArt() {
  const GameStateManager& gsm = GameStateManager::instance();
  if (gsm.isDoubleKick && kickBtn) kickBtn->setSprite("kick-2x");
  if (gsm.isDoublePunch && punchBtn) punchBtn->setSprite("punch-2x");
}

void GameStateController::showLoadingOverlay() {
  qv::GameObject* overlay = loadingUI.get();
  if (!overlay) return;
  overlay->setActive(true);
  if (LoadingScene* loadingScene = overlay->getComponent<LoadingScene>()) {
    loadingScene->startAnimation();
  } else {
    overlay->sendMessage("startAnimation");
  }
}

void GameStateController::showMainMenu() {
  // A battle left while paused or in slow motion must not keep the main screen frozen.
  if (TImer* t = timer.get()) t->abandonPause();
  engine().time().setTimeScale(1.0);
  showLoadingOverlay();
  engine().loadScene(kMainScreen);
}

void GameStateController::showLevelManager() {
  VantroAdsManager::shared().showBannerAd();
  showLoadingOverlay();
  GameStateManager::instance().shouldShowLevelUI = true;
  // Only the older main screen has a level list: the request must reach it, not linger until
  // the player happens to open that screen later.
  engine().loadScene(engine().hasScene(kLevelListScreen) ? kLevelListScreen : kMainScreen);
}

void GameStateController::pauseOrResumeGame() {
  if (TImer* t = timer.get()) t->PauseOrResumeGame();
}

void GameStateController::loadLevel(int pLevel) {
  VantroAdsManager::shared().showBannerAd();
  qv::GameObject* panel = powerUI.get();
  if (!panel) return;
  // An animated panel pops in; a plain one is switched on.
  showPanel(panel);
  callOnObject(*panel, "setLevelToLoad", pLevel);
}

}  // namespace Wux
