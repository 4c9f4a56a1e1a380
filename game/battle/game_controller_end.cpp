// The end of a battle: reward or injury, the result sound, the popup, and two seconds later
// (after an optional interstitial) its buttons and the unlock of the next opponent; the rematch.
#include "game/battle/battle_manager.h"
#include "game/battle/battle_trace.h"
#include "game/battle/game_controller.h"
#include "game/battle/game_state_controller.h"
#include "game/battle/win_lose_popup.h"
#include "game/services/vantro_ads_manager.h"
#include "platform/audio.h"
#include "platform/ui.h"

namespace Wux {

int GameController::enemyIdOrOne() {
  const int id = GameStateManager::instance().userInfo.enemyID;
  return id == 0 ? 1 : id;
}

void GameController::settleBattle(BattleResult result) {
  // Runs once per battle, however its last round came to an end.
  if (battleSettled_) return;
  battleSettled_ = true;
  GameStateManager& gsm = GameStateManager::instance();
  if (result == BattleResult::PlayerWin) {
    gsm.updateCoin(gsm.battleWonReward);  // stored under "_loser" and flushed
    gsm.userInfo.enemyLost(enemyIdOrOne());
    gsm.save();
  } else if (result == BattleResult::PlayerLose) {
    gsm.markDead();  // saved before the popup appears
  }
  playResultSound(result);
}

void GameController::playResultSound(BattleResult result) {
  GameStateController* state = GameStateController::instance();
  qv::AudioSource* source = state ? state->audioSource.get() : nullptr;
  if (!source) return;
  if (result == BattleResult::PlayerWin) source->clip = state->youWin;
  if (result == BattleResult::PlayerLose) source->clip = state->youLose;
  if (GameStateManager::instance().sound == 1) source->play();
}

void GameController::onBattleEnd() {
  BattleManager& bm = BattleManager::shared();
  final_ = {bm.round, bm.playerWon(), bm.enemyWon()};
  traceBattle(BattleEvent::BattleEnd, final_.round, final_.player, final_.opponent, bm.battleResult);
  bm.onBattleEnd();

  if (qv::Text* label = lblStart.get()) label->gameObject().setActive(false);
  if (qv::AudioSource* music = audioPlayer.get()) music->stop();
  GameStateManager::instance().onBattleEnd(bm.battleResult);
  if (WinLosePopUp* p = popUp.get()) p->Show(bm.battleResult);
  VantroAdsManager::shared().hideBannerAd();
  invoke("showButtonAfterAdClose", kButtonsDelaySeconds);
}

void GameController::showButtonAfterAdClose() {
  if (!showAds([this] { showButtonsNUnlock(); })) showButtonsNUnlock();
}

void GameController::showButtonsNUnlock() {
  if (WinLosePopUp* p = popUp.get()) p->showNextButton();
  traceBattle(BattleEvent::PopupButtons, final_.round, final_.player, final_.opponent);
  GameStateManager& gsm = GameStateManager::instance();
  const UserInfo before = gsm.userInfo;
  gsm.userInfo.checkNShowUnlockEnemyMsg(enemyIdOrOne());
  // The alert tells the player the opponent is theirs: keep it, even if the app ends next.
  if (!(gsm.userInfo == before)) gsm.save();
}

void GameController::ReMatch() { BattleManager::shared().ReMatch(); }

}  // namespace Wux
