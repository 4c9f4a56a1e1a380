#include "game/ui/player_selection_ui.h"

#include <cctype>

#include "game/battle/global_player_data.h"
#include "game/services/admob_controller.h"
#include "game/services/vantro_ads_manager.h"
#include "game/state/characters.h"
#include "game/state/game_state_manager.h"
#include "game/ui/fl_main_menu.h"
#include "game/ui/in_app_ui.h"
#include "game/ui/panel_visibility.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace Wux {
namespace {

bool enemyMode() { return GlobalPlayerData::isEnemySelector; }

qv::Image* imageOf(qv::Button& button) {
  if (auto* image = dynamic_cast<qv::Image*>(button.targetGraphic)) return image;
  return button.gameObject().getComponent<qv::Image>();
}

}  // namespace

playerSelectionUI::playerSelectionUI() {
  bindMethod("showUI", [this] { showUI(); });
  bindMethod("showListWithDelay", [this] { showListWithDelay(); });
  bindMethod("selectBtnTapped", [this] { selectBtnTapped(); });
  bindMethod("backButtonClicked", [this] { backButtonClicked(); });
}

void playerSelectionUI::update() {
  if (lblCoins) lblCoins->text = std::to_string(GameStateManager::instance().coins);
}

void playerSelectionUI::showUI() {
  AdmobController::shared().hideBannerAds();
  if (scrollView) scrollView->setTotalItemCount(0);
  const GameStateManager& gsm = GameStateManager::instance();
  selectedEnemyId = gsm.currentEnemy();
  selectedPlayerId = gsm.currentPlayer();
  if (lblTitle) lblTitle->text = enemyMode() ? "CHOOSE YOUR OPPONENT" : "CHOOSE YOUR FIGHTER";
  showPanel(&gameObject());
  qv::logDebug("---showUI---");
  invoke("showListWithDelay", kFillDelay);
}

void playerSelectionUI::showListWithDelay() {
  const std::vector<CharacterModel>* list = nullptr;
  if (Characters* roster = characters.get()) {
    if (enemyMode()) {
      if (icon) icon->sprite = roster->imageForEnemyId(selectedEnemyId);
      list = &roster->enemies;
    } else {
      if (icon) icon->sprite = roster->imageForPlayerId(selectedPlayerId);
      list = &roster->players;
    }
  }
  showName(enemyMode() ? selectedEnemyId : selectedPlayerId);
  const int n = list ? static_cast<int>(list->size()) : 0;
  if (n > 0 && scrollView) scrollView->setTotalItemCount(n / 2 + n % 2);
}

void playerSelectionUI::showName(int charId) {
  if (!lblName) return;
  lblName->text.clear();
  if (Characters* roster = characters.get())
    for (const CharacterModel& c : enemyMode() ? roster->enemies : roster->players)
      if (c.charId == charId) {
        lblName->text = c.name;
        for (char& ch : lblName->text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        break;
      }
}

void playerSelectionUI::characterTapped(int charId, int price) {
  tempCharId = charId;
  tempPrice = price;
  showName(charId);
  const GameStateManager& gsm = GameStateManager::instance();
  const bool locked = enemyMode() ? gsm.isEnemyLocked(charId) : gsm.isPlayerLocked(charId);
  qv::Image* art = btn ? imageOf(*btn) : nullptr;
  if (!locked) {
    tempPrice = 0;
    if (art) art->setSprite(kOwnedSprite);
    const int current = enemyMode() ? gsm.currentEnemy() : gsm.currentPlayer();
    if (lblSelect) lblSelect->text = charId == current ? "SELECTED" : "SELECT";
  } else {
    if (art) art->setSprite(kLockSprite);
    if (lblSelect) lblSelect->text = "BUY " + std::to_string(price);
  }
}

void playerSelectionUI::selectBtnTapped() {
  GameStateManager& gsm = GameStateManager::instance();
  const InAppUIRef coinsScreen(inAppUIRef.get());
  if (tempPrice <= 0) {
    if (enemyMode()) {
      if (tempCharId == gsm.currentEnemy()) return;
      gsm.updateEnemy(tempCharId);
      selectedEnemyId = tempCharId;
    } else {
      if (tempCharId == gsm.currentPlayer()) return;
      // A paid revival in the alert does not select the fighter: the player presses again.
      if (gsm.checkNShowIsPlayerDead(tempCharId, coinsScreen, [](GameStateManager&, int) {})) return;
      gsm.updatePlayer(tempCharId);
      selectedPlayerId = tempCharId;
    }
    if (lblSelect) lblSelect->text = "SELECTED";
    return;
  }
  const bool bought = enemyMode() ? gsm.buyEnemy(tempCharId, tempPrice, coinsScreen)
                                  : gsm.buyPlayer(tempCharId, tempPrice, coinsScreen);
  if (!bought) return;  // the coins screen is open
  characterTapped(tempCharId, tempPrice);
  // The bought character's row loses its lock badge.
  if (scrollView) scrollView->refresh();
}

void playerSelectionUI::backButtonClicked() {
  GameStateManager::instance().updatePlayerInfo(selectedPlayerId, selectedEnemyId);
  if (fl_MainMenu* menu = mainMenu.get()) menu->updateImages();
  hidePanel(&gameObject());
  VantroAdsManager::shared().showBannerAd();
}

void playerSelectionUI::toggleSelection(bool selected) {
  if (lblSelect) lblSelect->text = selected ? "SELECTED" : "SELECT";
}

}  // namespace Wux
