// A hand weapon: what it does when it hits, how many uses it has left, and how it wears out.
#pragma once

#include <cstdint>
#include <string>

#include "game/combat/units/damage_object.h"
#include "platform/engine.h"

/// How a weapon wears out.
enum class DEGENERATETYPE : std::int32_t {
  DEGENERATEONUSE = 0,  // a use costs one
  DEGENERATEONHIT = 1,  // a hit costs one
};

/// A plain record, copied from the pickup into the player's hand.
struct Weapon {
  std::string weaponName;
  /// The template of the weapon in the hand; once given to a player, the copy made of it.
  std::string playerHandPrefab;
  qv::Handle<qv::GameObject> playerHandInstance;
  /// The template shown where the hand copy was when the weapon breaks; empty for none.
  std::string WeaponEndState;
  int timesToUse = 1;
  DEGENERATETYPE degenerateType = DEGENERATETYPE::DEGENERATEONUSE;
  DamageObject damageObject;
  std::string useSound;
  std::string breakSound;

  /// One use: timesToUse - 1, kept within 0..1000.
  void useWeapon();
  /// The weapon hit something: a hit-worn weapon loses one use; at exactly one use left its
  /// hits sound like breaking.
  void onHitSomething();
  /// At exactly one use left, the hits sound like breaking (when there is a break sound). A
  /// weapon handed over with a single use gets it at once: no earlier hit would set it.
  void soundBreakOnLastUse();
  /// Shows the broken weapon where the hand copy is, when there is an end state.
  void BreakWeapon(qv::Engine& engine);
};
