// The save value of the profile: a Dictionary<int, Wux.UserInfo> with the single key 232, in the
// .NET BinaryFormatter format (MS-NRBF), as Base64 text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/nrbf_value.h"
#include "game/state/profile.h"

namespace Wux {

/// The key of the one entry of the saved map.
inline constexpr int kProfileMapKey = 232;
/// The library (assembly) the profile's classes Wux.UserInfo and Wux.PlayerInfo are saved in.
inline constexpr std::string_view kProfileLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

/// The graph .NET would serialise for a Dictionary<int, UserInfo> holding `user` under key 232:
/// dictionaries and the list as freshly built by adding their entries in order (so Version, the
/// HashSize prime and the list's capacity follow from the counts), one shared default comparer.
nrbf::Graph profileToGraph(const UserInfo& user);

/// A saved map as the game reads it: its entry 232, or no entry at all when the map is well
/// formed but holds no key 232. Rejects, with the reason in `error`, any graph that is not a
/// Dictionary<int, Wux.UserInfo>, or whose entry 232 has members of the wrong types. The values
/// under other keys are not read. Assembly versions inside type names are not compared, so saves
/// written by other .NET runtimes are read too.
std::optional<Wux::UserInfoMap> profileMapFromGraph(const nrbf::Graph& graph, std::string* error = nullptr);

/// The profile under key 232 of a saved map: as profileMapFromGraph, and a map without key 232
/// is rejected too.
std::optional<Wux::UserInfo> profileFromGraph(const nrbf::Graph& graph, std::string* error = nullptr);

/// The MS-NRBF bytes of the save value (before Base64).
std::vector<uint8_t> profileToNrbf(const UserInfo& user);

/// The save value: Base64 of the MS-NRBF bytes.
std::string encodeProfile(const UserInfo& user);

/// Reads a save value: Base64 (white space around it allowed), then MS-NRBF, then the map as
/// profileMapFromGraph reads it. Gives none and the reason in `error` when any step fails.
std::optional<Wux::UserInfoMap> decodeProfileMap(std::string_view base64, std::string* error = nullptr);

/// Reads a save value down to its profile: as decodeProfileMap, and a map without key 232 is
/// rejected too.
std::optional<Wux::UserInfo> decodeProfile(std::string_view base64, std::string* error = nullptr);

}  // namespace Wux
