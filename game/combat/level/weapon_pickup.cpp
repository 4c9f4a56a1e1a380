/*
 * Watches the players each frame and tells one of them when the item comes into or goes out of
 * reach. That player answers with the OnPickup message, which hands over a copy of the weapon and
 * destroys the pickup.
 */
#include "game/combat/level/weapon_pickup.h"

#include "game/combat/audio/global_audio_player.h"
#include "game/combat/level/pickup_players.h"
#include "game/combat/units/combat_trace.h"
#include "game/combat/units/unit_links.h"

WeaponPickup::WeaponPickup() {
  bindMethod("OnPickup", [this](const qv::Arg& arg) {
    if (qv::GameObject* player = objectArg(arg)) OnPickup(*player);
  });
}

void WeaponPickup::start() { Players = collectPlayers(engine()); }

void WeaponPickup::lateUpdate() {
  qv::GameObject& self = gameObject();
  for (const auto& handle : Players) {
    qv::GameObject* player = handle.get();
    if (!player) continue;
    const float d = distanceBetween(*player, self);
    // One player holds the claim at a time; the others are not told until it is released. At
    // exactly pickUpRange neither test passes, so nothing changes.
    if (d < pickUpRange && !playerinRange) {
      playerinRange = player;
      player->sendMessage("ItemInRange", qv::Arg(&self));
      return;
    }
    // Only the player that was told it is in range hears that it left: another player
    // standing far off must not take the item away from it.
    if (d > pickUpRange && playerinRange == player) {
      playerinRange.reset();
      player->sendMessage("ItemOutOfRange", qv::Arg(&self));
    }
  }
}

void WeaponPickup::OnPickup(qv::GameObject& player) {
  const qv::Vec3 at = transform().position();
  if (!pickupEffect.empty()) engine().instantiate(pickupEffect, at, qv::Quat{});
  GlobalAudioPlayer::PlaySFX(SFX);
  GiveWeaponToPlayer(player);
  traceCombat(CombatEvent::Pickup, player, &gameObject());
  engine().destroy(gameObject());
}

void WeaponPickup::GiveWeaponToPlayer(qv::GameObject& player) {
  auto* holder = player.getComponent<WeaponHolderLink>();
  if (!holder) return;
  // The inflictor and break sound are set on the copy, leaving the pickup's own weapon as it was.
  Weapon given = weapon;
  given.damageObject.inflictor = &player;
  given.soundBreakOnLastUse();
  holder->equipWeapon(given);
}
