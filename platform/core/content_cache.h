// Internal: what the game makes from its content at start-up (sprite pixels, synthesised
// sounds), kept on disk between runs and keyed by a hash of what it was made from, so that a
// changed file is made again and an unchanged one is only read.
//
// An entry is one file, `<folder>/<kind>/<name>.<key as 16 hex digits>.qvc`: a header (magic,
// key, payload size, payload checksum) and the payload. It is written to a temporary file and
// renamed into place, so a crash or a second game running at the same time never leaves half
// an entry. The calls touch nothing but files: any thread may make them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

/// A 64-bit hash of bytes (FNV-1a over 8-byte words); `seed` chains several pieces.
std::uint64_t contentHash(std::span<const std::uint8_t> bytes, std::uint64_t seed = 0xcbf29ce484222325ull);
std::uint64_t contentHash(std::string_view text, std::uint64_t seed = 0xcbf29ce484222325ull);

class ContentCache {
 public:
  enum class Found { Hit, Miss, Damaged };

  /// A cache in `folder`; an empty folder is no cache (every load misses, stores do nothing).
  explicit ContentCache(std::string folder) : folder_(std::move(folder)) {}

  bool enabled() const { return !folder_.empty(); }
  const std::string& folder() const { return folder_; }

  /// Reads the entry of `name` made from `key`: Hit with its payload, Miss when there is none,
  /// Damaged with the reason when a file is there but cannot be trusted (cut short, wrong
  /// header, checksum off).
  Found load(std::string_view kind, std::string_view name, std::uint64_t key, std::vector<std::uint8_t>& payload,
             std::string& problem) const;
  /// Writes the entry, replacing a damaged one and removing the entries of the same name made
  /// from other content. False with the reason when it cannot be written.
  bool store(std::string_view kind, std::string_view name, std::uint64_t key, std::span<const std::uint8_t> payload,
             std::string& problem) const;
  /// Where the entry lives.
  std::string pathOf(std::string_view kind, std::string_view name, std::uint64_t key) const;

 private:
  std::string folder_;
};

}  // namespace qv
