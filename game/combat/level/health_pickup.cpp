/*
 * Heals players by distance, checked each frame, or through a direct call to AddHealthToPlayer.
 * Both ways use heal for the effect on the player and consume for the pickup's own end.
 */
#include "game/combat/level/health_pickup.h"

#include "game/combat/audio/global_audio_player.h"
#include "game/combat/level/pickup_players.h"
#include "game/combat/units/combat_trace.h"
#include "game/combat/units/health_system.h"
#include "platform/log.h"

// The players are gathered once, so one created later is not noticed by the distance check.
void HealthPickup::start() { Players = collectPlayers(engine()); }

void HealthPickup::lateUpdate() {
  // Every player within reach this frame is healed; the pickup shows its effect and goes once.
  bool taken = false;
  for (const auto& handle : Players) {
    qv::GameObject* player = handle.get();
    // A player exactly at pickUpRange is still out of reach.
    if (!player || distanceBetween(*player, gameObject()) >= pickUpRange) continue;
    heal(*player);
    taken = true;
  }
  if (taken) consume();
}

void HealthPickup::AddHealthToPlayer(qv::GameObject& player) {
  if (destroyed()) return;  // already taken
  heal(player);
  consume();
}

// A player without a HealthSystem gains nothing, yet the pickup is still traced and used up.
void HealthPickup::heal(qv::GameObject& player) {
  if (auto* health = player.getComponent<HealthSystem>())
    health->AddHealth(RestoreHP);
  else
    qv::logDebug("no health system found on GameObject '" + player.name() + "'.");
  traceCombat(CombatEvent::Pickup, player, &gameObject());
}

void HealthPickup::consume() {
  const qv::Vec3 at = transform().position();
  if (!pickupEffect.empty()) engine().instantiate(pickupEffect, at, qv::Quat{});
  GlobalAudioPlayer::PlaySFXAtPosition(pickupSFX, at);
  engine().destroy(gameObject());
}
