/*
 * Purges a wave's list in one pass; a null unit removes just the entries whose object is gone.
 */
#include "game/combat/level/enemy_wave.h"

#include <algorithm>

void EnemyWave::RemoveEnemyFromWave(const qv::GameObject* unit) {
  std::erase_if(EnemyList, [unit](const qv::Handle<qv::GameObject>& h) { return !h || h.get() == unit; });
}
