#include "game/combat/level/weapon.h"

#include <algorithm>

void Weapon::useWeapon() { timesToUse = std::clamp(timesToUse - 1, 0, 1000); }

void Weapon::onHitSomething() {
  if (degenerateType == DEGENERATETYPE::DEGENERATEONHIT) timesToUse = std::clamp(timesToUse - 1, 0, 1000);
  soundBreakOnLastUse();
}

void Weapon::soundBreakOnLastUse() {
  // The last hit sounds like breaking, whatever wears the weapon out; without a break sound it
  // keeps its own rather than going silent.
  if (timesToUse == 1 && !breakSound.empty()) damageObject.hitSFX = breakSound;
}

void Weapon::BreakWeapon(qv::Engine& engine) {
  if (WeaponEndState.empty()) return;
  qv::GameObject* hand = playerHandInstance.get();
  if (!hand) return;
  engine.instantiate(WeaponEndState, hand->transform().position(), qv::Quat{});
}
