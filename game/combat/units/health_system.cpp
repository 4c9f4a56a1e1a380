#include "game/combat/units/health_system.h"

#include <algorithm>

void HealthSystem::setClamped(long long hp) {
  // Wide arithmetic: configured damages may be anything, and int overflow must not wrap.
  const long long top = std::max(0, MaxHp);
  CurrentHp = static_cast<int>(std::max(0LL, std::min(hp, top)));
}

float HealthSystem::percentage() const {
  if (MaxHp < 1) return 0.0f;
  return (1.0f / static_cast<float>(MaxHp)) * static_cast<float>(CurrentHp);
}

void HealthSystem::SubstractHealth(int damage) {
  if (!invulnerable) {
    setClamped(static_cast<long long>(CurrentHp) - damage);
    if (CurrentHp == 0) gameObject().sendMessage("Death");
  }
  SendUpdateEvent();
}

void HealthSystem::AddHealth(int amount) {
  setClamped(static_cast<long long>(CurrentHp) + amount);
  SendUpdateEvent();
}

void HealthSystem::SendUpdateEvent() { onHealthChange.raise(percentage(), &gameObject()); }

void HealthSystem::resumeEnemy() { CurrentHp = MaxHp; }
