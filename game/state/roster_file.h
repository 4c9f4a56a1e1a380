// The roster file, content/roster.json: the player's fighters in list order and the opponents in
// unlock order, each with its id, name, price, portrait, icon, template and move data.
//
//   {"players": [{"charId": 1, "name": "Kai", "price": "0", "image": "portrait-fighter-1",
//                 "icon": "icon-fighter-1", "prefab": "Fighter1", "moves": "fighters/kai.json"},
//                ...],
//    "enemies": [...]}
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/characters.h"

namespace qv {
class Engine;
}

namespace Wux {

struct RosterFile {
  std::vector<CharacterModel> players;
  std::vector<CharacterModel> enemies;
};

/// Reads a roster file; sprites are looked up among the engine's resources and "moves" paths
/// are relative to the file's folder. None, with `error` naming the file and the field, for a
/// file that cannot be read, is not JSON, misses a field or holds one of the wrong type, repeats
/// an id within a list or names a move file that does not exist. What only shows on screen (a
/// sprite or template that is not there, a price that is not a 16-bit number) is a warning line
/// each and the entry is kept as it is.
std::optional<RosterFile> readRosterFile(const std::string& path, qv::Engine& engine, std::string& error);

/// What a roster entry is checked against: the sprites, the templates, the move files (a path
/// relative to the roster file's folder).
struct RosterLookups {
  std::function<std::shared_ptr<const qv::Sprite>(const std::string& name)> sprite;
  std::function<bool(const std::string& name)> hasTemplate;
  std::function<bool(const std::string& moves)> movesFileExists;
};

/// readRosterFile on a roster file's text; `path` names it in the reason.
std::optional<RosterFile> parseRosterFile(std::string_view text, const std::string& path, const RosterLookups& lookups,
                                          std::string& error);

}  // namespace Wux
