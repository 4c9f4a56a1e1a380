/*
 * Routes the older menu's buttons to panels, ads and social services, and opens the level grid
 * after a scene load when GameStateManager asks for it. The scene listener is added in awake() and
 * removed in onDestroy(), with this object as its key. Without the removal the engine would keep a
 * callback to a destroyed menu.
 */
#include "game/ui/older_main_menu.h"

#include "game/services/social_manager.h"
#include "game/services/vantro_ads_manager.h"
#include "game/state/game_state_manager.h"
#include "game/ui/in_app_ui.h"
#include "game/ui/level_manager.h"
#include "game/ui/older_settings.h"
#include "game/ui/panel_visibility.h"
#include "game/ui/rewarded_video.h"
#include "platform/ui.h"

namespace Wux {
namespace {

template <class T>
qv::GameObject* objectOf(const qv::Handle<T>& component) {
  // A handle without a component gives null, which showPanel() ignores and showInAppUI() tests
  // for.
  T* c = component.get();
  return c ? &c->gameObject() : nullptr;
}

}  // namespace

void MainMenu::awake() {
  engine().sceneLoaded.add([this](const std::string&) { sceneLoaded(); }, this);
}

void MainMenu::onDestroy() { engine().sceneLoaded.removeAll(this); }

void MainMenu::update() {
  if (qv::Text* t = coins.get()) t->text = std::to_string(GameStateManager::instance().coins);
}

void MainMenu::sceneLoaded() {
  GameStateManager& gsm = GameStateManager::instance();
  if (!gsm.shouldShowLevelUI) return;
  showPanel(objectOf(levelUI));
  // Cleared once used, so the next scene load does not open the grid again.
  gsm.shouldShowLevelUI = false;
}

void MainMenu::playButton() {
  VantroAdsManager& ads = VantroAdsManager::shared();
  ads.showStaticAds();
  showPanel(objectOf(levelUI));
  ads.showBannerAd();
}

void MainMenu::showSettings() {
  VantroAdsManager& ads = VantroAdsManager::shared();
  ads.showStaticAds();
  showPanel(objectOf(settingUI));
  ads.showBannerAd();
}

void MainMenu::showRateUs() { SocialManager::instance().showRateUs(*this); }

void MainMenu::sendEmail() { SocialManager::instance().sendEmail(); }

void MainMenu::showInAppUI() {
  if (qv::GameObject* screen = objectOf(inAppUI)) screen->setActive(true);
}

void MainMenu::showVideoAd() { playRewardedVideo(); }

}  // namespace Wux
