#include "game/battle/power_up_ui.h"

#include <any>

#include "game/services/analytics_manager.h"
#include "game/services/vantro_ads_manager.h"
#include "game/state/game_state_manager.h"
#include "game/ui/in_app_ui.h"
#include "game/ui/loading_scene.h"
#include "game/ui/panel_visibility.h"
#include "game/ui/rewarded_video.h"
#include "game/ui/wux_alert.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace Wux {
namespace {

void setIcon(const qv::Handle<qv::Button>& button, const char* sprite) {
  if (qv::Button* b = button.get())
    if (auto* image = b->gameObject().getComponent<qv::Image>()) image->setSprite(sprite);
}

void errorAlert(const char* message) { WuxAlert::showAlertWith(PowerUpUI::kErrorTitle, message, "OK", ""); }

}  // namespace

PowerUpUI::PowerUpUI() {
  bindMethod("setLevelToLoad", [this](const qv::Arg& a) {
    if (const int* level = std::any_cast<int>(&a)) levelToLoad = *level;
  });
}

void PowerUpUI::onEnable() {
  // The icons follow the flags whenever the panel opens: the level list clears both flags
  // before it opens the panel, and a panel left with a purchase must not show it as bought.
  showBoughtState();
  refresh();
}

void PowerUpUI::showBoughtState() {
  const GameStateManager& gsm = GameStateManager::instance();
  setIcon(kickBtn, gsm.isDoubleKick ? kBoughtIcon : kPriceIcon);
  setIcon(punchBtn, gsm.isDoublePunch ? kBoughtIcon : kPriceIcon);
}

void PowerUpUI::refresh() {
  if (qv::Text* t = coins.get()) t->text = std::to_string(GameStateManager::instance().coins);
  if (qv::Text* t = levelLabel.get()) t->text = "LEVEL " + std::to_string(levelToLoad);
}

bool PowerUpUI::buy(bool& flag, const qv::Handle<qv::Button>& button) {
  if (flag) {
    errorAlert(kAlreadyPurchased);
    return false;
  }
  GameStateManager& gsm = GameStateManager::instance();
  if (gsm.coins < kPrice) {
    errorAlert(kNotEnoughCoins);
    return false;
  }
  gsm.updateCoin(-kPrice);
  flag = true;
  setIcon(button, kBoughtIcon);
  return true;
}

void PowerUpUI::doublePunchButtonClicked() {
  if (buy(GameStateManager::instance().isDoublePunch, punchBtn)) AnalyticsManager::instance().LogDoublePunch();
}

void PowerUpUI::doubleKickButtonClicked() {
  if (buy(GameStateManager::instance().isDoubleKick, kickBtn)) AnalyticsManager::instance().LogDoubleKick();
}

void PowerUpUI::showLoadingOverlay() {
  qv::Transform* overlay = loadingUI.get();
  if (!overlay) return;
  overlay->gameObject().setActive(true);
  if (auto* loading = overlay->gameObject().getComponent<LoadingScene>()) loading->startAnimation();
}

void PowerUpUI::startGameButtonClicked() {
  GameStateManager& gsm = GameStateManager::instance();
  // The overlay goes up only for a load that will happen: nothing else would ever take it down,
  // and a locked or missing level would leave the player on a loading screen for good.
  const bool unlocked = gsm.level >= levelToLoad;
  const bool loads = unlocked && engine().hasScene(GameStateManager::levelSceneName(levelToLoad));
  if (loads) showLoadingOverlay();
  if (!unlocked) qv::logWarning("Level " + std::to_string(levelToLoad) + " is not unlocked");
  gsm.loadLevel(levelToLoad);  // a level scene missing from the build is an error line here
  if (!loads) return;
  // The flags themselves stay set for the fight.
  setIcon(kickBtn, kPriceIcon);
  setIcon(punchBtn, kPriceIcon);
}

void PowerUpUI::backButtonClicked() {
  const GameStateManager& gsm = GameStateManager::instance();
  if (!gsm.isDoubleKick && !gsm.isDoublePunch) {
    VantroAdsManager::shared().hideBannerAd();
    hidePanel(&gameObject());
    return;
  }
  // The alert may outlive the panel (a scene load while it is up).
  qv::Handle<qv::GameObject> panel(gameObject());
  WuxAlert::showAlertWith(kErrorTitle, kGoBackWarning, "Go Back", "Cancel", [panel] { hidePanel(panel.get()); });
}

void PowerUpUI::watchVideoButtonClicked() { playRewardedVideo(); }

void PowerUpUI::inAppButtonClicked() {
  if (InAppUI* screen = inAppUi.get()) screen->gameObject().setActive(true);
}

}  // namespace Wux
