// The desktop key-value store: one SQLite table in WAL mode, in a file of the data folder.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/kvstore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qv {

/// A KvStore kept in an SQLite file.
///
/// Every value is read into memory when the store opens, so reads never touch the file. flush()
/// writes the changes since the last flush in one transaction. A file that is not a readable
/// store (not a database, damaged, another layout) is moved aside, never deleted, and a fresh one
/// is started, with a warning line naming both paths. When no file can be opened at all the
/// store still works in memory and every flush fails with an error line, keeping its writes.
///
/// Whether the file takes writes is found out when it opens (a read-only file, a folder in
/// place of its `-shm`, a read-only data folder): unwritableReason() says why not, and the
/// program decides what to tell the player.
class SqliteStore final : public KvStore {
 public:
  using Map = std::map<std::string, Value, std::less<>>;

  /// Opens or creates `fileName` in `dataDir`, creating the folder when missing.
  explicit SqliteStore(const std::string& dataDir, const std::string& fileName = "prefs.db");
  /// Closes the file without flushing: unflushed writes are lost, as in a killed process.
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  void deleteKey(std::string_view key) override;
  void deleteAll() override;
  /// Commits the pending writes in one transaction. On failure it logs an error, changes
  /// nothing in the file and keeps the writes for the next flush.
  void flush() override;

  /// Full path of the database file.
  const std::string& path() const { return path_; }
  /// False when no database file could be opened or created for this run.
  bool isOpen() const { return db_ != nullptr; }
  /// True when writes or deletes are waiting for a flush (also after a failed one).
  bool hasUnflushedChanges() const { return clearAll_ || !dirty_.empty(); }
  /// Why flushes cannot reach the file ("" when they can): no file could be opened, or a write
  /// probe at open time was refused.
  const std::string& unwritableReason() const { return unwritable_; }
  /// Why the file found at open time was moved aside ("" when it was read).
  const std::string& unreadableReason() const { return unreadable_; }
  /// Every value as it stands now.
  const Map& values() const { return values_; }

 protected:
  const Value* find(std::string_view key) const override;
  void write(std::string_view key, Value value) override;

 private:
  enum class Opened { Ok, Unreadable, Failed };

  Opened tryOpen(std::string& reason);
  bool probeWrite(std::string& reason);
  bool moveAside(const std::string& reason);
  void close();
  bool prepare(sqlite3_stmt*& stmt, const char* sql, std::string& reason);
  int writePending();

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* deleteOne_ = nullptr;
  sqlite3_stmt* deleteEvery_ = nullptr;

  Map values_;
  // Changes since the last successful flush: a value to store, or none for a deleted key.
  // clearAll_ empties the table first, so a deleteAll followed by sets commits as one step.
  std::map<std::string, std::optional<Value>, std::less<>> dirty_;
  bool clearAll_ = false;
  std::string unwritable_;
  std::string unreadable_;
};

}  // namespace qv
