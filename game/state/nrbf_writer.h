// Writes a graph of nrbf_value.h as an MS-NRBF stream laid out the way .NET's BinaryFormatter lays
// out the same objects, byte for byte, so a .NET reader and our own reader both take it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/state/nrbf_value.h"

namespace Wux::nrbf {

/// Serialises `graph` from its root the way BinaryFormatter (default settings, types always
/// transmitted) does:
/// - object ids are handed out by one counter in visiting order, which also advances for
///   references to objects already seen and for libraries, as in .NET; the graph's own ids are
///   only handles;
/// - objects linked from members and elements are queued and written after the current one;
///   strings are written where they first occur; structs (`valueType`) in a slot whose type is not
///   Object are written inline with a negative id;
/// - a BinaryLibrary record comes just before the first record that needs it;
/// - the second and later instances of a class with the same name and members use ClassWithId;
/// - single-dimension zero-based arrays of primitives, strings and objects use the short array
///   records; runs of null elements in such arrays become ObjectNullMultiple(256).
/// Every class layout must carry member types. Gives none and a reason when the graph is not
/// writable (a dangling link, a value that does not fit its declared type, structs nested without
/// end).
std::optional<std::vector<uint8_t>> writeNrbf(const Graph& graph, std::string* error = nullptr);

}  // namespace Wux::nrbf
