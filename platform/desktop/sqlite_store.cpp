#include "platform/desktop/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/log.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Stored in PRAGMA user_version; a file with any other number is not ours to read.
constexpr int kLayoutVersion = 1;
constexpr const char* kSetLayoutVersion = "PRAGMA user_version=1";

// STRICT with ANY keeps each value's own type exactly, so an int never comes back as text.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT, WITHOUT ROWID";

// Long enough to wait out another instance's commit, short enough not to freeze a frame for long.
constexpr int kBusyTimeoutMs = 250;

// Only these codes say that the file's content is bad; a busy, locked or unwritable file is
// healthy and must never be moved aside.
bool isUnreadableCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &t);
  return text;
}

// The integrity check lists every bad page; the log line needs only the start of it.
std::string firstWords(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  constexpr size_t kLimit = 160;
  if (text.size() > kLimit) text = text.substr(0, kLimit) + "...";
  return text;
}

bool pathExists(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// A statement run once (pragmas, layout checks); finalized on every path.
class OneShot {
 public:
  OneShot(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~OneShot() { sqlite3_finalize(stmt_); }
  OneShot(const OneShot&) = delete;
  OneShot& operator=(const OneShot&) = delete;

  /// Steps once; SQLITE_ROW or SQLITE_DONE on success, else the error (kept in rc()).
  int step() {
    if (rc_ == SQLITE_OK || rc_ == SQLITE_ROW) rc_ = sqlite3_step(stmt_);
    return rc_;
  }
  int rc() const { return rc_; }
  long long intColumn(int i) const { return sqlite3_column_int64(stmt_, i); }
  std::string textColumn(int i) const {
    const unsigned char* text = sqlite3_column_text(stmt_, i);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, i)));
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

int stepAndReset(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}

int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

SqliteStore::SqliteStore(const std::string& dataDir, const std::string& fileName)
    : path_((fs::path(dataDir) / fileName).string()) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    unwritable_ = "cannot create the data folder " + dataDir + ": " + ec.message();
    return;
  }
  std::string reason;
  Opened result = tryOpen(reason);
  if (result == Opened::Unreadable) {
    unreadable_ = reason;
    if (moveAside(reason)) result = tryOpen(reason);
  }
  if (result != Opened::Ok) {
    unwritable_ = "cannot open " + path_ + ": " + reason;
    return;
  }
  if (!probeWrite(reason)) unwritable_ = path_ + " does not take writes: " + reason;
}

bool SqliteStore::probeWrite(std::string& reason) {
  // BEGIN IMMEDIATE alone succeeds on a read-only file: only a real write finds out. It is
  // rolled back, so the file is left as it was.
  int rc = stepAndReset(begin_);
  if (rc == SQLITE_DONE) {
    rc = bindText(upsert_, 1, "");
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 2, 0);
    if (rc == SQLITE_OK) rc = stepAndReset(upsert_);
  }
  if (rc != SQLITE_DONE) reason = sqlite3_errmsg(db_);
  if (!sqlite3_get_autocommit(db_)) stepAndReset(rollback_);
  // Another instance holding the lock is a healthy store that is busy for now.
  return rc == SQLITE_DONE || (rc & 0xff) == SQLITE_BUSY;
}

SqliteStore::~SqliteStore() { close(); }

void SqliteStore::close() {
  for (sqlite3_stmt** stmt : {&begin_, &commit_, &rollback_, &upsert_, &deleteOne_, &deleteEvery_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteStore::prepare(sqlite3_stmt*& stmt, const char* sql, std::string& reason) {
  int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) reason = sqlite3_errmsg(db_);
  return rc == SQLITE_OK;
}

SqliteStore::Opened SqliteStore::tryOpen(std::string& reason) {
  values_.clear();
  // Fails the attempt: content errors and a foreign layout mean "move aside", the rest do not.
  auto fail = [&](int rc, std::string why) {
    reason = std::move(why);
    close();
    return isUnreadableCode(rc) ? Opened::Unreadable : Opened::Failed;
  };
  auto sqlFail = [&](int rc) { return fail(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)); };
  auto foreign = [&](std::string why) { return fail(SQLITE_NOTADB, std::move(why)); };

  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return sqlFail(rc);
  sqlite3_extended_result_codes(db_, 1);
  // Until the file is judged readable, closing it must not rewrite it or empty its WAL.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  // Judge the file before changing anything in it: a foreign file is moved aside untouched.
  long long objects = 0;
  long long version = 0;
  {
    // The first read of the file: a file that is not a database fails here.
    OneShot count(db_, "SELECT count(*) FROM sqlite_schema");
    if (count.step() != SQLITE_ROW) return sqlFail(count.rc());
    objects = count.intColumn(0);
    OneShot userVersion(db_, "PRAGMA user_version");
    if (userVersion.step() != SQLITE_ROW) return sqlFail(userVersion.rc());
    version = userVersion.intColumn(0);
  }
  const bool fresh = objects == 0 && version == 0;
  if (!fresh && version != kLayoutVersion)
    return foreign("not a store of this game, layout version " + std::to_string(version));
  if (!fresh) {
    // Another program's database may carry our version number: its table must be ours too,
    // before anything (the journal mode) is changed in the file.
    OneShot columns(db_,
                    "SELECT group_concat(name || ':' || type, ',') FROM "
                    "(SELECT name, type FROM pragma_table_info('prefs') ORDER BY cid)");
    if (columns.step() != SQLITE_ROW) return sqlFail(columns.rc());
    if (std::string layout = columns.textColumn(0); layout != "key:TEXT,value:ANY")
      return foreign("not a store of this game, its table is " + (layout.empty() ? "missing" : "(" + layout + ")"));
    OneShot check(db_, "PRAGMA quick_check");
    if (check.step() != SQLITE_ROW) return sqlFail(check.rc());
    if (std::string verdict = check.textColumn(0); verdict != "ok")
      return foreign("integrity check: " + firstWords(verdict));
  }

  {
    OneShot wal(db_, "PRAGMA journal_mode=WAL");
    if (wal.step() != SQLITE_ROW) return sqlFail(wal.rc());
    if (std::string mode = wal.textColumn(0); mode != "wal")
      return fail(SQLITE_CANTOPEN, "journal mode stays " + mode);
  }
  {
    // A flush is the moment the game counts on its coins being on disk, so sync at every commit.
    OneShot sync(db_, "PRAGMA synchronous=FULL");
    if (sync.step() != SQLITE_DONE) return sqlFail(sync.rc());
  }
  if (fresh) {
    // Lay the file out in one transaction so that a crash leaves it empty, never half made.
    for (const char* sql : {"BEGIN IMMEDIATE", kCreateTable, kSetLayoutVersion, "COMMIT"}) {
      OneShot create(db_, sql);
      if (create.step() != SQLITE_DONE) return sqlFail(create.rc());
    }
  }

  if (!prepare(begin_, "BEGIN IMMEDIATE", reason) || !prepare(commit_, "COMMIT", reason) ||
      !prepare(rollback_, "ROLLBACK", reason) ||
      !prepare(upsert_,
               "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
               "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
               reason) ||
      !prepare(deleteOne_, "DELETE FROM prefs WHERE key = ?1", reason) ||
      !prepare(deleteEvery_, "DELETE FROM prefs", reason)) {
    int code = sqlite3_errcode(db_);
    // A missing table or column: the file is someone else's database with our version number.
    return (code & 0xff) == SQLITE_ERROR ? foreign(reason) : sqlFail(code);
  }

  OneShot rows(db_, "SELECT key, value, typeof(value) FROM prefs");
  while (rows.step() == SQLITE_ROW) {
    std::string key = rows.textColumn(0);
    std::string type = rows.textColumn(2);
    // Read a column only as its own type: SQLite converts a column in place when asked otherwise.
    long long number = type == "integer" ? rows.intColumn(1) : 0;
    if (type == "text") {
      values_.emplace(std::move(key), Value(rows.textColumn(1)));
    } else if (type == "integer" && number >= INT_MIN && number <= INT_MAX) {
      values_.emplace(std::move(key), Value(static_cast<int>(number)));
    } else {
      logWarning("Ignoring the stored value of key " + key + ": it is not an int or a string");
    }
  }
  if (rows.rc() != SQLITE_DONE) return sqlFail(rows.rc());
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return Opened::Ok;
}

bool SqliteStore::moveAside(const std::string& reason) {
  // The stamp alone can repeat within a second; never overwrite an earlier damaged copy.
  const std::string base = path_ + ".damaged-" + utcStamp();
  std::string aside = base;
  for (int n = 2; pathExists(aside) || pathExists(aside + "-wal") || pathExists(aside + "-shm"); ++n)
    aside = base + "-" + std::to_string(n);

  std::error_code ec;
  fs::rename(path_, aside, ec);
  if (ec) {
    logError("Cannot move the unreadable key-value store " + path_ + " to " + aside + ": " + ec.message());
    return false;
  }
  // A leftover WAL would be replayed into the fresh file, so it goes with its database.
  for (const char* suffix : {"-wal", "-shm"}) {
    if (!pathExists(path_ + suffix)) continue;
    fs::rename(path_ + suffix, aside + suffix, ec);
    if (ec) {
      logError("Cannot move " + path_ + suffix + " to " + aside + suffix + ": " + ec.message());
      return false;
    }
  }
  logWarning("The key-value store " + path_ + " could not be read (" + reason + "); moved it to " + aside +
             " and started a fresh one");
  return true;
}

const KvStore::Value* SqliteStore::find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void SqliteStore::write(std::string_view key, Value value) {
  if (auto it = dirty_.find(key); it != dirty_.end()) {
    it->second = value;
  } else {
    dirty_.emplace(std::string(key), value);
  }
  if (auto it = values_.find(key); it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

void SqliteStore::deleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  // Recorded even for a key not in memory: the file may hold a row that was ignored on load.
  if (auto it = dirty_.find(key); it != dirty_.end()) {
    it->second.reset();
  } else {
    dirty_.emplace(std::string(key), std::nullopt);
  }
}

void SqliteStore::deleteAll() {
  values_.clear();
  dirty_.clear();
  clearAll_ = true;
}

int SqliteStore::writePending() {
  int rc = stepAndReset(begin_);
  if (rc != SQLITE_DONE) return rc;
  if (clearAll_ && (rc = stepAndReset(deleteEvery_)) != SQLITE_DONE) return rc;
  for (const auto& [key, value] : dirty_) {
    sqlite3_stmt* stmt = value ? upsert_ : deleteOne_;
    rc = bindText(stmt, 1, key);
    if (rc == SQLITE_OK && value) {
      if (const int* number = std::get_if<int>(&*value)) {
        rc = sqlite3_bind_int(stmt, 2, *number);
      } else {
        rc = bindText(stmt, 2, std::get<std::string>(*value));
      }
    }
    if (rc != SQLITE_OK || (rc = stepAndReset(stmt)) != SQLITE_DONE) return rc;
  }
  return stepAndReset(commit_);
}

void SqliteStore::flush() {
  if (!hasUnflushedChanges()) return;
  if (!db_) {
    logError("Cannot flush the key-value store " + path_ + ": it is not open; the writes are kept in memory");
    return;
  }
  int rc = writePending();
  if (rc != SQLITE_DONE) {
    std::string message = sqlite3_errmsg(db_);
    // A failed statement or commit can leave the transaction open; none of it may reach the file.
    if (!sqlite3_get_autocommit(db_)) stepAndReset(rollback_);
    logError("Flush of the key-value store " + path_ + " failed: " + message +
             "; the writes are kept for the next flush");
    return;
  }
  dirty_.clear();
  clearAll_ = false;
}

}  // namespace qv
