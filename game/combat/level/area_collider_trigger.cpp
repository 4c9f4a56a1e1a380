/*
 * The first object tagged Player to enter starts the next wave and removes this area, which goes
 * even when its owner is gone.
 */
#include "game/combat/level/area_collider_trigger.h"

#include "game/combat/level/enemy_wave_system.h"
#include "platform/physics.h"

void AreaColliderTrigger::onTriggerEnter(qv::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  if (::EnemyWaveSystem* owner = EnemyWaveSystem.get()) owner->StartNewWave();
  engine().destroy(gameObject());
}
