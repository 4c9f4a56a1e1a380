/*
 * Remembers its own position on waking, makes the fighter there, and can later send that fighter
 * back to it.
 */
#include "game/combat/level/player_spawn_point.h"

#include "game/combat/units/player_combat.h"
#include "platform/log.h"

void PlayerSpawnPoint::awake() {
  // Must precede loadPlayer, which reads initialPos; otherwise the fighter would appear at the
  // field's earlier value.
  initialPos = transform().position();
  if (!defaultPlayerPrefab.empty())
    loadPlayer(defaultPlayerPrefab);
  else
    qv::logDebug("Please assign a default player prefab in the  playerSpawnPoint");
}

void PlayerSpawnPoint::loadPlayer(std::string_view templateName) {
  player = engine().instantiate(templateName, initialPos, qv::Quat{});
}

void PlayerSpawnPoint::resetPosition() {
  qv::GameObject* fighter = player.get();
  if (!fighter) return;
  fighter->transform().setPosition(initialPos);
  if (auto* combat = fighter->getComponent<PlayerCombat>()) combat->currentDirection = DIRECTION::Right;
}
