// A weapon lying in the arena: tells the nearest player when it comes within reach and leaves
// it, and hands its weapon over when that player picks it up.
#pragma once

#include <string>
#include <vector>

#include "game/combat/level/weapon.h"
#include "platform/engine.h"

class WeaponPickup : public qv::Component {
 public:
  /// The weapon handed over; each pickup gives its own copy.
  Weapon weapon;
  /// Played when it is picked up; empty for none.
  std::string SFX;
  /// Template shown where it was picked up; empty for none.
  std::string pickupEffect;
  float pickUpRange = 1.0f;
  /// The players it watches, collected when the scene starts.
  std::vector<qv::Handle<qv::GameObject>> Players;
  /// The player it told "ItemInRange", until it tells it "ItemOutOfRange".
  qv::Handle<qv::GameObject> playerinRange;

  WeaponPickup();

  /// The effect and sound, the weapon to the player, and the pickup is gone. Run by the
  /// message "OnPickup" that the player sends with its own object.
  void OnPickup(qv::GameObject& player);
  /// Equips the player's weapon holder, when it has one, with this pickup's weapon.
  void GiveWeaponToPlayer(qv::GameObject& player);

  std::string typeName() const override { return "WeaponPickup"; }

 protected:
  void start() override;
  void lateUpdate() override;
};
