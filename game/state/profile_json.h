// JSON forms for people and tools: the profile (read and written), and a dump of any MS-NRBF
// object graph. Kept apart from the codec so the JSON library stays out of widely used headers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/state/nrbf_value.h"
#include "game/state/profile.h"

namespace Wux {

/// The profile as indented JSON:
///   {"playerInfo": {"1": {"playerId": 0, "deadTime": {"ticks": N, "kind": "Local"},
///                         "isDead": false, "isLocked": false}, ...},
///    "enemyInfo": {...}, "playerID": 1, "enemyID": 1, "lostEnemies": [2, 3]}
/// Map entries keep their order; keys are the ids as decimal text.
std::string profileToJson(const UserInfo& user);

/// Reads the JSON of profileToJson. Every field is required and no other is allowed; ids and
/// numbers must be integers in range, ticks within the DateTime range, kind one of "Unspecified",
/// "Utc", "Local", and a map may not name an id twice. Gives none and the reason in `error`.
std::optional<UserInfo> profileFromJson(std::string_view text, std::string* error = nullptr);

/// The graph from its root as indented JSON, creating no type: a class instance as an object with
/// "$type", "$library" (null for the system library) and its members by name; arrays as arrays,
/// several dimensions as nested arrays in row-major order; strings as strings; numbers and
/// booleans as themselves (non-finite floats as null); a date-time as {"ticks": N, "kind": ...};
/// a char as a one-character string; a decimal as a number with its exact digits; a time span as
/// its ticks; null as null. An object met again inside itself is {"$ref": id}; objects shared
/// elsewhere are written out at each place, so a graph that shares much can grow large: gives
/// none when the output would pass `maxBytes` or nest deeper than 1000 levels.
std::optional<std::string> graphToJson(const nrbf::Graph& graph, std::string* error = nullptr,
                                       size_t maxBytes = 64u << 20);

}  // namespace Wux
