#include "game/state/characters.h"

#include "game/state/game_state_manager.h"
#include "game/state/roster_file.h"
#include "platform/log.h"

namespace Wux {
namespace {

const CharacterModel* byId(const std::vector<CharacterModel>& list, int id) {
  for (const CharacterModel& c : list)
    if (c.charId == id) return &c;
  return nullptr;
}

}  // namespace

void Characters::start() {
  GameStateManager& gsm = GameStateManager::instance();
  gsm.players = players;
  gsm.enemies = enemies;
}

bool Characters::loadRoster(const std::string& path) {
  std::string error;
  std::optional<RosterFile> roster = readRosterFile(path, engine(), error);
  if (!roster) {
    qv::logError(error);
    return false;
  }
  players = std::move(roster->players);
  enemies = std::move(roster->enemies);
  return true;
}

std::string Characters::prefabForPlayerId(int id) const {
  const CharacterModel* c = byId(players, id);
  return c ? c->prefab : std::string();
}

std::string Characters::prefabForEnemyId(int id) const {
  const CharacterModel* c = byId(enemies, id);
  return c ? c->prefab : std::string();
}

std::shared_ptr<const qv::Sprite> Characters::imageForPlayerId(int id) const {
  const CharacterModel* c = byId(players, id);
  return c ? c->image : nullptr;
}

std::shared_ptr<const qv::Sprite> Characters::imageForEnemyId(int id) const {
  const CharacterModel* c = byId(enemies, id);
  return c ? c->image : nullptr;
}

}  // namespace Wux
