/*
 * Runs the key-value store against real files in temporary folders, covering files it cannot use,
 * flushes that fail and values left by a killed process. A case first puts the folder into some
 * state, then constructs the store, because the store examines its file as it opens. Results are
 * read back through the store itself, through a later store on the same folder, or through RawDb,
 * whose separate connection sees committed rows and not values still held in memory. Inner scopes
 * close one store before the next step looks at the files. Log captures start after the
 * preparation, so that they hold the lines of the store under test.
 */
#include "platform/desktop/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "platform/log.h"
#include "support/log_capture.h"
#include "support/temp_env.h"

namespace qv {
namespace {

using test::TempDir;

namespace fs = std::filesystem;


// Gives an empty string for a file that cannot be opened, the same as for an empty one, so two
// equal results do not prove that either file exists.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A negative offset replaces the whole file; otherwise the bytes are laid over the existing
// content from that offset and the rest stays.
void writeFile(const std::string& path, const std::string& bytes, std::streamoff offset = -1) {
  if (offset < 0) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return;
  }
  // Opening for input as well keeps the content, which output alone would truncate. It also means
  // that the file must already exist.
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(offset);
  out << bytes;
}

// A second connection that looks at the file the way the next process would.
class RawDb {
 public:
  // SQLite creates a missing database, which the cases that build another program's file rely on.
  // A handle can exist even after a failed open, so the destructor closes it either way.
  explicit RawDb(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << path;
  }
  ~RawDb() { sqlite3_close(db_); }
  // A copy would close the same connection a second time.
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // Runs one or several statements separated by semicolons. SQLite allocates the message on
  // failure, so it is freed here; freeing null after a success does nothing.
  void exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) ADD_FAILURE() << sql << ": " << error;
    sqlite3_free(error);
  }
  /// Every committed row as key → "type:value".
  std::map<std::string, std::string> rows() {
    std::map<std::string, std::string> out;
    sqlite3_stmt* stmt = nullptr;
    // The storage class is part of the result, so an integer 2 reads as "integer:2" and a string
    // "2" would read as "text:2". If the statement cannot be prepared, stmt stays null, the loop
    // gets no row and the map is empty.
    sqlite3_prepare_v2(db_, "SELECT key, typeof(value), CAST(value AS TEXT) FROM prefs", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      auto text = [&](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))); };
      out[text(0)] = text(1) + ":" + text(2);
    }
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// "prefs.db.damaged-yyyymmddThhmmss", optionally "-n": a moved database, not its -wal or -shm.
bool isDamagedCopyName(const std::string& name) {
  // After the prefix come 8 digits, a T and 6 digits, 15 characters in all. A remainder of "-2" is
  // accepted; "-wal" is refused because its letters are not digits.
  const std::string prefix = "prefs.db.damaged-";
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  std::string stamp = name.substr(prefix.size());
  auto digits = [](std::string_view text) {
    // The test for empty text matters because all_of is true on an empty range; without it a name
    // ending in a bare "-" would pass.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // The length is checked first, which keeps index 8 and the substring from 9 inside the string.
  if (stamp.size() < 15 || !digits(stamp.substr(0, 8)) || stamp[8] != 'T' || !digits(stamp.substr(9, 6)))
    return false;
  std::string_view rest = std::string_view(stamp).substr(15);
  return rest.empty() || (rest[0] == '-' && digits(rest.substr(1)));
}

// The order of a directory listing is unspecified, so callers that expect more than one copy must
// not rely on positions.
std::vector<std::string> damagedCopies(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (isDamagedCopyName(entry.path().filename().string())) found.push_back(entry.path().string());
  return found;
}

// The store is closed when this returns, so the caller may alter the file. Each value has 200
// characters: 200 rows hold 40,000 bytes of values and spread over several pages, while 0 rows
// leave just an empty store.
std::string makeHealthyStore(const std::string& dir, int rows) {
  SqliteStore store(dir);
  for (int i = 0; i < rows; ++i) store.setString("key" + std::to_string(i), std::string(200, 'v'));
  store.flush();
  return store.path();
}

TEST(SqliteStore, UnreadableFileIsMovedAsideAndAFreshOneStarts) {
  struct Case {
    const char* name;
    std::function<void(const std::string& dir, const std::string& db)> prepare;
    bool withWal;
  };
  const Case cases[] = {
      {"garbage bytes with a leftover WAL",
       [](const std::string&, const std::string& db) {
         // These bytes lack SQLite's file header, so the file is no database at all.
         writeFile(db, std::string(5000, '\x5A') + "not a database");
         writeFile(db + "-wal", "stale log");
       },
       true},
      {"another program's database",
       [](const std::string&, const std::string& db) {
         RawDb raw(db);
         raw.exec("CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('x', 1)");
       },
       false},
      {"another program's database with our version number",
       [](const std::string&, const std::string& db) {
         RawDb raw(db);
         // A matching version number must not be enough to adopt a file that has no prefs table.
         raw.exec("PRAGMA user_version=1; CREATE TABLE scores (name TEXT); INSERT INTO scores VALUES ('x')");
       },
       false},
      {"another program's table of our name",
       [](const std::string&, const std::string& db) {
         RawDb raw(db);
         // Version and table name both match here; only the columns tell the table from the
         // store's own.
         raw.exec("PRAGMA user_version=1; CREATE TABLE prefs (key TEXT, value TEXT, extra INTEGER)");
       },
       false},
      {"a damaged table page",
       [](const std::string& dir, const std::string& db) {
         makeHealthyStore(dir, 200);
         // The first 4096 bytes, with the header and the schema, stay intact. The file therefore
         // still looks like a database, and the damage shows up only when the table is read.
         writeFile(db, std::string(4096, '\xA5'), 4096);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string db = dir.path() + "/prefs.db";
    c.prepare(dir.path(), db);
    const std::string original = readFile(db);
    // Both files are read before the store opens, since opening moves them away.
    const std::string originalWal = c.withWal ? readFile(db + "-wal") : std::string();

    test::LogCapture log;
    {
      SqliteStore store(dir.path());
      ASSERT_TRUE(store.isOpen());
      // In the damaged-page case key0 had really been stored, so this also shows that the
      // replacement starts empty, with no rows salvaged.
      EXPECT_FALSE(store.hasKey("key0"));
      store.setInt("_loser", 150);
      store.flush();
    }
    std::vector<std::string> copies = damagedCopies(dir.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFile(copies[0]), original);
    if (c.withWal) {
      // The log has to move with its database. SQLite pairs the two by name, so a log left behind
      // would sit next to the fresh file.
      EXPECT_EQ(readFile(copies[0] + "-wal"), originalWal);
    }
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    ASSERT_EQ(log.lines().size(), 1u);
    // The trailing space makes sure that the original path itself is named: the copy's path begins
    // with the same text but goes on with ".damaged-".
    EXPECT_NE(log.lines()[0].text.find(db + " "), std::string::npos) << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find(copies[0]), std::string::npos) << log.lines()[0].text;

    log.clear();
    SqliteStore reopened(dir.path());
    EXPECT_EQ(reopened.getInt("_loser"), 150);
    // The second opening finds a valid store, so nothing is moved or reported again.
    EXPECT_TRUE(log.lines().empty());
  }
}

// SQLite takes a file of zero length for a new, empty database, so there is nothing worth keeping
// aside.
TEST(SqliteStore, EmptyFileIsANewStoreNotADamagedOne) {
  TempDir dir;
  writeFile(dir.path() + "/prefs.db", "");
  test::LogCapture log;
  SqliteStore store(dir.path());
  store.setInt("sound", 2);
  store.flush();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(damagedCopies(dir.path()).empty());
  // The store is still open, so the row seen here was committed by the flush and not by closing.
  EXPECT_EQ(RawDb(store.path()).rows()["sound"], "integer:2");
}

// Both openings can fall within the same second, and the time in the name goes no finer. The names
// then differ only by the "-n" ending, without which the second move would hit the first copy.
TEST(SqliteStore, ASecondDamagedFileNeverReplacesTheFirstCopy) {
  TempDir dir;
  const std::string db = dir.path() + "/prefs.db";
  writeFile(db, std::string(4096, '1'));
  { SqliteStore store(dir.path()); }
  writeFile(db, std::string(4096, '2'));
  { SqliteStore store(dir.path()); }

  std::vector<std::string> copies = damagedCopies(dir.path());
  ASSERT_EQ(copies.size(), 2u);
  std::vector<std::string> contents = {readFile(copies[0]), readFile(copies[1])};
  // Sorted because the listing may return the copies in either order.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{std::string(4096, '1'), std::string(4096, '2')}));
}

// A trigger makes the third statement of the flush fail, after two have already run.
TEST(SqliteStore, FailedFlushCommitsNothingAndKeepsItsWritesForTheNextFlush) {
  TempDir dir;
  SqliteStore store(dir.path());
  store.setInt("keep", 1);
  store.flush();
  RawDb raw(store.path());
  raw.exec(
      "CREATE TRIGGER reject BEFORE INSERT ON prefs WHEN NEW.key = 'poison' "
      "BEGIN SELECT RAISE(ABORT, 'rejected'); END");

  store.deleteAll();
  store.setInt("a", 2);
  store.setString("poison", "x");
  store.setInt("z", 3);
  test::LogCapture log;
  store.flush();
  EXPECT_TRUE(log.hasContaining(LogLevel::Error, "Flush of the key-value store " + store.path() + " failed"));
  EXPECT_TRUE(store.hasUnflushedChanges());
  // The delete and the insert of "a" had already run, yet the old row is still there and "a" is
  // not: the whole flush was rolled back.
  EXPECT_EQ(raw.rows(), (std::map<std::string, std::string>{{"keep", "integer:1"}}));
  // Reads follow the pending changes, not the file, even after the flush has failed.
  EXPECT_FALSE(store.hasKey("keep"));
  EXPECT_EQ(store.getString("poison"), "x");

  // Later writes join the kept ones; the next flush commits them all.
  store.setInt("z", 4);
  raw.exec("DROP TRIGGER reject");
  log.clear();
  store.flush();
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
  EXPECT_FALSE(store.hasUnflushedChanges());
  // "keep" is gone, so the kept delete ran as well, and "z" has the later 4 in place of the 3 from
  // the failed flush.
  EXPECT_EQ(raw.rows(),
            (std::map<std::string, std::string>{{"a", "integer:2"}, {"poison", "text:x"}, {"z", "integer:4"}}));
}

TEST(SqliteStore, StoreWithoutAFileWorksInMemoryAndEveryFlushFails) {
  TempDir dir;
  const std::string notAFolder = dir.path() + "/file";
  // A regular file at this path makes it impossible to create the folder.
  writeFile(notAFolder, "a file where the data folder should be");
  test::LogCapture log;
  SqliteStore store(notAFolder);
  EXPECT_FALSE(store.isOpen());
  // The store says why; the program decides what to tell the player.
  EXPECT_NE(store.unwritableReason().find("cannot create the data folder " + notAFolder), std::string::npos)
      << store.unwritableReason();
  EXPECT_TRUE(log.lines().empty());

  store.setInt("_loser", 160);
  store.flush();
  store.flush();
  // Two flushes give two errors: the failure is reported each time, not just once.
  EXPECT_EQ(log.count(LogLevel::Error), 2u);
  EXPECT_EQ(store.getInt("_loser"), 160);
  EXPECT_TRUE(store.hasUnflushedChanges());
  EXPECT_EQ(readFile(notAFolder), "a file where the data folder should be");
}

// Makes a file refuse writes, also to root (who ignores the mode bits): the immutable flag.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path) : path_(path) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The flag is needed only for root, whom the mode bits do not stop; other users could not set
    // it anyway.
    if (geteuid() == 0) immutable_ = setImmutable(true);
  }
  ~ReadOnlyFile() {
    // The flag goes first, because an immutable file refuses a change of mode and could not be
    // deleted with its folder either.
    if (immutable_) setImmutable(false);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  /// False when the file would still take writes here (root on a file system without the flag).
  bool holds() const { return geteuid() != 0 || immutable_; }

 private:
  // Reads the current flags and changes this one bit, leaving the others alone. False means that
  // the file could not be opened or that its file system does not take the flag.
  bool setImmutable(bool on) {
    const int fd = open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
  }
  std::string path_;
  bool immutable_ = false;
};

// A store that opens and reads but cannot be written says so at once, and leaves the file as
// it was; flushes would fail and the values are still there to read.
TEST(SqliteStore, AStoreThatCannotBeWrittenIsFoundOutWhenItOpens) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<ReadOnlyFile>(const std::string& db)> prepare;
  };
  const Case cases[] = {
      {"a read-only file", [](const std::string& db) { return std::make_unique<ReadOnlyFile>(db); }},
      {"a folder in place of its -shm",
       [](const std::string& db) {
         // SQLite keeps the index of its write-ahead log in the -shm file, and a directory of that
         // name cannot be opened as one.
         fs::create_directory(db + "-shm");
         return std::unique_ptr<ReadOnlyFile>();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string db = makeHealthyStore(dir.path(), 3);
    const std::string original = readFile(db);
    // Declared after the TempDir and so destroyed before it, which makes the file writable again
    // before the folder is cleaned up. The -shm case returns null, having nothing to restore.
    auto readOnly = c.prepare(db);
    // The skip leaves the whole test, including the case and the check that follow.
    if (readOnly && !readOnly->holds()) GTEST_SKIP() << "cannot make a file read-only for root here";
    test::LogCapture log;
    {
      SqliteStore store(dir.path());
      EXPECT_NE(store.unwritableReason(), "");
      EXPECT_EQ(store.getString("key2"), std::string(200, 'v'));
      EXPECT_EQ(store.values().size(), 3u);
    }
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(readFile(db), original);
    EXPECT_TRUE(damagedCopies(dir.path()).empty());
  }
  // A healthy store takes writes.
  TempDir dir;
  makeHealthyStore(dir.path(), 1);
  SqliteStore store(dir.path());
  EXPECT_EQ(store.unwritableReason(), "");
}

// Closing a store runs SQLite's orderly shutdown; a killed process leaves its log behind instead.
TEST(SqliteStore, FlushedValuesSurviveAProcessKilledWithoutClosing) {
  TempDir dir;
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Never deleted: the destructor would close the database in an orderly way, which is just what
    // a killed process does not do.
    auto* store = new SqliteStore(dir.path());
    store->setInt("_loser", 185);
    store->setString("profile", "saved");
    store->flush();
    // These two writes come after the flush and must not be found by the parent.
    store->setInt("_loser", 999);
    store->setInt("leveltoload", 3);
    // _exit runs no destructors or exit handlers. The exit code is how the child reports to the
    // parent, with 0 meaning that the late writes were still unflushed.
    _exit(store->hasUnflushedChanges() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // An orderly close by the last connection removes the log, so its presence proves that the store
  // was not closed.
  ASSERT_TRUE(fs::exists(dir.path() + "/prefs.db-wal"));

  SqliteStore store(dir.path());
  EXPECT_EQ(store.getInt("_loser"), 185);
  EXPECT_EQ(store.getString("profile"), "saved");
  EXPECT_FALSE(store.hasKey("leveltoload"));
}

TEST(SqliteStore, RowsThatAreNotIntsOrStringsAreIgnoredWithAWarning) {
  TempDir dir;
  const std::string db = makeHealthyStore(dir.path(), 0);
  {
    RawDb raw(db);
    // 1099511627776 is 2 to the power 40, an integer to SQLite but too large for a 32-bit int.
    raw.exec(
        "INSERT INTO prefs VALUES ('real', 2.5), ('blob', x'00ff'), ('big', 1099511627776), ('ok', 7)");
  }
  test::LogCapture log;
  SqliteStore store(dir.path());
  EXPECT_EQ(store.getInt("ok"), 7);
  for (const char* key : {"real", "blob", "big"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(store.hasKey(key));
    // The caller's fallback comes back, just as for a key that does not exist.
    EXPECT_EQ(store.getInt(key, -1), -1);
    EXPECT_TRUE(log.hasContaining(LogLevel::Warning, std::string("key ") + key + ":"));
  }
  EXPECT_TRUE(damagedCopies(dir.path()).empty());

  // Deleting an ignored key still removes its row.
  store.deleteKey("real");
  store.flush();
  // The store had skipped this row while loading, so the delete has to reach the file even for a
  // key that hasKey denies.
  EXPECT_EQ(RawDb(db).rows().count("real"), 0u);
}

}  // namespace
}  // namespace qv
