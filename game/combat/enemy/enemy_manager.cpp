/*
 * Shares out tactics so that a limited number of enemies engage while the others keep a medium
 * distance. enemyList holds the enemies in start order, and activeEnemies is a filtered copy that
 * most operations rebuild first. A death removes the enemy and deals the tactics again.
 */
#include "game/combat/enemy/enemy_manager.h"

#include <algorithm>

namespace {

EnemyRegistryLink* registryLinkOf(qv::GameObject& enemy) { return enemy.getComponent<EnemyRegistryLink>(); }

}  // namespace

// The reference is to the shared list, which the next call clears; do not call this again while
// looping over the result.
const std::vector<qv::Handle<qv::GameObject>>& EnemyManager::getActiveEnemies() {
  auto& active = activeEnemies.get();
  active.clear();
  for (const auto& enemy : enemyList.get())
    if (qv::GameObject* g = enemy.get(); g && g->activeInHierarchy()) active.push_back(enemy);
  return active;
}

void EnemyManager::RemoveEnemyFromList(qv::GameObject& enemy) {
  // Handles of destroyed enemies go too.
  std::erase_if(enemyList.get(), [&](const qv::Handle<qv::GameObject>& h) { return h == &enemy || !h; });
  SetEnemyTactics();
}

void EnemyManager::SetEnemyTactics() {
  const int engaging = MaxEnemyAttacking();
  int i = 0;
  for (const auto& enemy : getActiveEnemies()) {
    // With five active enemies and a limit of 3, the first three engage and the last two hold
    // back.
    if (EnemyRegistryLink* ai = registryLinkOf(*enemy))
      ai->SetEnemyTactic(i < engaging ? ENEMYTACTIC::ENGAGE : ENEMYTACTIC::KEEPMEDIUMDISTANCE);
    ++i;
  }
}

int EnemyManager::MaxEnemyAttacking() {
  // The wave system lives in the enemies' scene: any live enemy's engine finds it.
  for (const auto& enemy : enemyList.get())
    if (qv::GameObject* g = enemy.get()) {
      if (const EnemyWaveLink* waves = g->engine().findObjectOfType<EnemyWaveLink>()) return waves->linkMaxAttackers();
      break;
    }
  return 3;
}

// With A, B, C and D active, a call for D makes D engage and A back off; a call for A makes B back
// off.
void EnemyManager::setAgressive(qv::GameObject& enemy) {
  if (EnemyRegistryLink* ai = registryLinkOf(enemy)) ai->SetEnemyTactic(ENEMYTACTIC::ENGAGE);
  // Only the first other active enemy, as the list was last rebuilt, backs off.
  for (const auto& other : activeEnemies.get()) {
    qv::GameObject* g = other.get();
    if (!g || g == &enemy) continue;
    if (EnemyRegistryLink* ai = registryLinkOf(*g)) ai->SetEnemyTactic(ENEMYTACTIC::KEEPMEDIUMDISTANCE);
    break;
  }
}

void EnemyManager::ForceEnemyTactic(ENEMYTACTIC tactic) {
  for (const auto& enemy : getActiveEnemies())
    if (EnemyRegistryLink* ai = registryLinkOf(*enemy)) ai->SetEnemyTactic(tactic);
}

void EnemyManager::DisableAllEnemyAIs() {
  for (const auto& enemy : getActiveEnemies())
    if (EnemyRegistryLink* ai = registryLinkOf(*enemy)) ai->linkSetEnableAI(false);
}

void EnemyManager::PlayerHasDied() {
  // Must precede the clearing, since the enemies to switch off are found through enemyList.
  DisableAllEnemyAIs();
  enemyList.get().clear();
}
