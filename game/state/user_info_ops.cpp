// The profile operations that need the game: the game clock, the roster and the alert.
#include <cstddef>

#include "game/services/time_controller.h"
#include "game/state/game_state_manager.h"
#include "game/state/profile.h"
#include "game/ui/wux_alert.h"

namespace Wux {

PlayerInfo PlayerInfo::fresh() { return fresh(TimeController::instance().currTime()); }

UserInfo UserInfo::fresh() { return fresh(TimeController::instance().currTime()); }

void UserInfo::revivePlayer(int charId) { revivePlayer(charId, TimeController::instance().currTime()); }

void UserInfo::checkNShowUnlockEnemyMsg(int charId) {
  const size_t beaten = lostEnemies.size();
  if (beaten > 0) unlockEnemy(static_cast<int>(beaten - 1), charId);
}

void UserInfo::unlockEnemy(int index, int charId) {
  if (index < 0) return;
  const std::vector<CharacterModel>& roster = GameStateManager::instance().enemies;
  for (size_t position = static_cast<size_t>(index); position < roster.size(); ++position) {
    const int id = roster[position].charId;
    if (enemyInfo.contains(id)) continue;
    PlayerInfo info = PlayerInfo::fresh();
    // Intended: the record names the opponent just beaten, not the one unlocked.
    info.playerId = charId;
    enemyInfo.add(id, info);
    WuxAlert::showAlertWith("Congratulations", "A new opponent has been unlocked!", "OK", "");
    return;
  }
}

}  // namespace Wux
