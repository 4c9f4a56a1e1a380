// The persistent key-value store of ints and strings that keeps the player's settings, coins and
// profile between runs. Writes are visible at once and reach storage at the next flush.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace qv {

/// A store of named int and string values with an explicit flush to persistent storage.
///
/// Main thread only. A key holds one value of one type; reading it as the other type gives the
/// default, as if it were absent. Nothing is written to storage until flush(): destroying a store
/// without flushing drops the writes since the last flush, exactly as a killed process would.
class KvStore {
 public:
  using Value = std::variant<int, std::string>;

  virtual ~KvStore() = default;

  /// The int under `key`, or `def` when the key is absent or holds a string.
  int getInt(std::string_view key, int def = 0) const;
  /// The string under `key`, or `def` when the key is absent or holds an int.
  std::string getString(std::string_view key, std::string_view def = {}) const;
  /// Stores an int, replacing any value of either type.
  void setInt(std::string_view key, int value) { write(key, Value(value)); }
  /// Stores a string, replacing any value of either type.
  void setString(std::string_view key, std::string_view value) { write(key, Value(std::string(value))); }
  /// True when `key` holds a value of either type.
  bool hasKey(std::string_view key) const { return find(key) != nullptr; }

  /// Removes one key; storage forgets it at the next flush.
  virtual void deleteKey(std::string_view key) = 0;
  /// Removes every key; storage forgets them at the next flush.
  virtual void deleteAll() = 0;
  /// Makes every write since the last flush persistent, all of them or none.
  virtual void flush() = 0;

 protected:
  /// The current value of `key` (flushed or not), or none.
  virtual const Value* find(std::string_view key) const = 0;
  virtual void write(std::string_view key, Value value) = 0;
};

/// The user's data folder of the game: `$XDG_DATA_HOME/qovlan`, else `~/.local/share/qovlan`.
/// Creates it when missing; a folder that cannot be created is logged and still returned.
std::string defaultDataDir();

}  // namespace qv

namespace qv {

/// The process-wide store the game reads and writes. Until the program installs its own
/// (Singleton<KvStore>::emplace), it is an in-memory store.
KvStore& prefs();

}  // namespace qv
