// A safe reader of MS-NRBF streams (what .NET's BinaryFormatter writes) into the plain graph of
// nrbf_value.h. It creates no type a stream names: class records become ClassInstance values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "game/state/nrbf_value.h"

namespace Wux::nrbf {

/// Bounds that keep a hostile stream from using unbounded time or memory.
struct ReaderLimits {
  /// Longest stream accepted at all.
  size_t maxInputBytes = 16u << 20;
  /// Deepest nesting of records inside records (structs in structs, arrays inline in members).
  size_t maxDepth = 64;
  /// Most objects (class instances, arrays, strings) one stream may define.
  size_t maxObjects = 1u << 20;
  /// Most members one class record may declare.
  size_t maxMembers = 1u << 16;
  /// Longest class, member or library name (generic type names run to a few hundred bytes).
  size_t maxNameBytes = 1u << 16;
  /// Most memory the graph may take, roughly counted; runs of nulls make this the limit that
  /// matters, since five bytes of input can stand for two billion array elements.
  size_t maxGraphBytes = 64u << 20;
};

/// Reads a whole stream: header, records, MessageEnd, nothing after it. Every record type a
/// BinaryFormatter writes is understood except the remoting method-call records. References may
/// point forward; each must name an object of the stream. On failure gives none and one line in
/// `error` naming the fault and its byte offset.
///
/// Class, member and library names must be printable text (no control characters): they appear
/// in error lines and dumps.
///
/// Members of records without member types (ClassWithMembers, SystemClassWithMembers) are read
/// as records of their own, as the format lays them out when no type is known; a primitive written
/// bare there cannot be told from a record and is rejected.
std::optional<Graph> readNrbf(std::span<const uint8_t> bytes, std::string* error = nullptr,
                              const ReaderLimits& limits = {});

}  // namespace Wux::nrbf
