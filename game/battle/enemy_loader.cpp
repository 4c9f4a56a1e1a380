/*
 * Creates the opponent at the loader's own position from the template named in GlobalPlayerData,
 * or from a fallback template when that one is empty or unknown to the engine.
 */
#include "game/battle/enemy_loader.h"

#include <string>

#include "game/battle/global_player_data.h"
#include "platform/log.h"

namespace Wux {

void EnemyLoader::awake() {
  // Must be set before loadEnemy, which places the new object there.
  initialPos = transform().position();
  enemyPrefab = GlobalPlayerData::EnemyPrefab.get();
  loadEnemy(GlobalPlayerData::EnemyPrefab.get());
}

void EnemyLoader::loadEnemy(std::string_view enemyObj) {
  std::string name(enemyObj.empty() ? std::string_view(enemyPrefab) : enemyObj);
  if (name.empty() || !engine().hasTemplate(name)) {
    if (fallbackPrefab.empty() || !engine().hasTemplate(fallbackPrefab)) {
      qv::logError("EnemyLoader: no opponent template to create on " + gameObject().name());
      return;
    }
    qv::logWarning("EnemyLoader: no opponent template \"" + name + "\"; using \"" + fallbackPrefab + "\"");
    name = fallbackPrefab;
  }
  qv::GameObject* made = engine().instantiate(name);
  // Enemy is left as it was; while it is unset, GameController::takeFighters finds no opponent and
  // starts no round.
  if (!made) return;
  made->transform().setPosition(initialPos);
  Enemy = made;
}

}  // namespace Wux
