/*
 * Holds the in-memory store and the SQLite store to one contract: a write can be read at once, but
 * only a flush makes it outlast the process. Each backend pairs a store with a kill-and-restart
 * step, and the typed tests write, flush or not, restart and read back. The store has to be
 * fetched again after a restart, since the SQLite backend replaces its object. The last test
 * checks where the data folder is put.
 */
#include "platform/kvstore.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/memory_store.h"
#include "platform/desktop/sqlite_store.h"
#include "support/temp_env.h"

namespace qv {
namespace {

using test::EnvOverride;
using test::TempDir;

namespace fs = std::filesystem;


// Each backend offers the store and a way to kill the process and start a new one.
struct MemoryBackend {
  MemoryStore memory;
  KvStore& store() { return memory; }
  void killAndRestart() { memory.simulateKill(); }
};

struct SqliteBackend {
  // The order of these members matters: the path is built from the folder and the store from the
  // path. Destruction runs the other way, so the store closes before the folder object goes.
  TempDir dir;
  // A folder that does not exist yet: the store has to create it.
  std::string dataDir = dir.path() + "/share/qovlan";
  std::unique_ptr<SqliteStore> sqlite = std::make_unique<SqliteStore>(dataDir);
  KvStore& store() { return *sqlite; }
  void killAndRestart() {
    // The old store is gone before the new one opens the same folder. Its destructor must not
    // write out pending changes, or this would no longer stand for a kill.
    sqlite.reset();
    sqlite = std::make_unique<SqliteStore>(dataDir);
  }
};

template <class Backend>
class KvStoreContract : public ::testing::Test {
 protected:
  Backend backend;
  // The base class depends on the type parameter, so test bodies have to reach this through
  // this->.
  KvStore& store() { return backend.store(); }
};

struct BackendNames {
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, MemoryBackend> ? "Memory" : "Sqlite";
  }
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(KvStoreContract, Backends, BackendNames);

TYPED_TEST(KvStoreContract, UnflushedWritesAreVisibleAtOnceAndLostOnKill) {
  KvStore& s = this->store();
  s.setInt("_loser", 150);
  s.setString("profile", "old");
  s.flush();

  // Nothing from here on is flushed. Overwriting, deleting and writing again leaves 190 to be read
  // now, while the kill brings back the flushed 150.
  s.setInt("_loser", 185);
  s.setInt("sound", 2);
  s.setString("profile", "new");
  s.deleteKey("_loser");
  s.setInt("_loser", 190);
  EXPECT_EQ(s.getInt("_loser"), 190);
  EXPECT_EQ(s.getInt("sound"), 2);
  EXPECT_EQ(s.getString("profile"), "new");

  this->backend.killAndRestart();
  KvStore& after = this->store();
  EXPECT_EQ(after.getInt("_loser"), 150);
  EXPECT_FALSE(after.hasKey("sound"));
  EXPECT_EQ(after.getString("profile"), "old");
}

TYPED_TEST(KvStoreContract, FlushedValuesComeBackExactly) {
  struct Case {
    std::string key;
    KvStore::Value value;
  };
  // The length is given because the text holds a zero byte, at which a plain literal would end.
  // The last byte is never valid in UTF-8, so the store has to treat strings as raw bytes.
  const std::string bytes("nul\0inside \xC3\xA9 \xFF", 15);
  const Case cases[] = {
      {"min", INT_MIN},
      {"max", INT_MAX},
      {"zero", 0},
      {"negative", -15},
      {"empty", std::string()},
      {"bytes", bytes},
      {"long", std::string(100000, 'B')},
      {"", std::string("empty key")},
      {std::string("k\0ey", 4), 7},
      {"digits", std::string("123")},
  };
  for (const Case& c : cases) {
    if (const int* i = std::get_if<int>(&c.value)) {
      this->store().setInt(c.key, *i);
    } else {
      this->store().setString(c.key, std::get<std::string>(c.value));
    }
  }
  this->store().flush();
  this->backend.killAndRestart();

  for (const Case& c : cases) {
    SCOPED_TRACE("key " + c.key);
    ASSERT_TRUE(this->store().hasKey(c.key));
    if (const int* i = std::get_if<int>(&c.value)) {
      // The default differs from all the stored numbers, so a value that was lost or changed type
      // cannot pass for the right one.
      EXPECT_EQ(this->store().getInt(c.key, 99), *i);
    } else {
      EXPECT_EQ(this->store().getString(c.key, "default"), std::get<std::string>(c.value));
    }
  }
  // One stored key is "k", a zero byte, then "ey". Were keys cut at the zero byte, "k" would be
  // found here.
  EXPECT_FALSE(this->store().hasKey("k"));
}

TYPED_TEST(KvStoreContract, DeletesReachStorageAtFlush) {
  KvStore& s = this->store();
  for (const char* key : {"a", "b", "c"}) s.setInt(key, 1);
  s.flush();

  s.deleteKey("a");
  // Deleting a key that was never stored is allowed and changes nothing.
  s.deleteKey("never-stored");
  EXPECT_FALSE(s.hasKey("a"));
  s.flush();
  this->backend.killAndRestart();
  EXPECT_FALSE(this->store().hasKey("a"));
  EXPECT_TRUE(this->store().hasKey("b"));

  // An unflushed deleteAll is undone by a kill.
  this->store().deleteAll();
  EXPECT_FALSE(this->store().hasKey("b"));
  this->backend.killAndRestart();
  EXPECT_TRUE(this->store().hasKey("b"));
  EXPECT_TRUE(this->store().hasKey("c"));

  // deleteAll and the writes around it land together, in their order.
  this->store().setInt("before", 1);
  this->store().deleteAll();
  this->store().setInt("after", 2);
  // This key is in storage already, so the flush has to wipe it first and then write the new text.
  this->store().setString("b", "again");
  this->store().flush();
  this->backend.killAndRestart();
  EXPECT_FALSE(this->store().hasKey("before"));
  EXPECT_FALSE(this->store().hasKey("c"));
  EXPECT_EQ(this->store().getInt("after"), 2);
  EXPECT_EQ(this->store().getString("b"), "again");
}

TYPED_TEST(KvStoreContract, ReadingTheOtherTypeGivesTheDefault) {
  KvStore& s = this->store();
  s.setInt("number", 5);
  s.setString("text", "5");
  // Both writes go into one flush. The later type wins, and the earlier text must not stay
  // readable beside it.
  s.setString("retyped", "was text");
  s.setInt("retyped", 3);
  s.flush();
  this->backend.killAndRestart();

  struct Case {
    const char* key;
    std::optional<int> asInt;             // none: reads the int default
    std::optional<std::string> asString;  // none: reads the string default
  };
  const Case cases[] = {
      {"number", 5, std::nullopt},
      {"text", std::nullopt, "5"},
      {"retyped", 3, std::nullopt},
      {"missing", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Types are not converted: the text "5" read as a number gives -1, not 5.
    EXPECT_EQ(this->store().getInt(c.key, -1), c.asInt.value_or(-1));
    EXPECT_EQ(this->store().getString(c.key, "def"), c.asString.value_or("def"));
    EXPECT_EQ(this->store().getInt(c.key), c.asInt.value_or(0));
    EXPECT_EQ(this->store().getString(c.key), c.asString.value_or(""));
  }
  EXPECT_TRUE(this->store().hasKey("text"));
}

// Sets or clears one environment variable for the life of the object.

TEST(KvStoreDataDir, FollowsXdgDataHomeElseHomeAndCreatesTheFolder) {
  TempDir dir;
  const std::string xdg = dir.path() + "/xdg";
  const std::string fromHome = dir.path() + "/home/.local/share/qovlan";
  struct Case {
    const char* name;
    const char* xdgValue;
    std::string expected;
  };
  const Case cases[] = {
      {"absolute XDG_DATA_HOME", xdg.c_str(), xdg + "/qovlan"},
      {"unset XDG_DATA_HOME", nullptr, fromHome},
      {"empty XDG_DATA_HOME", "", fromHome},
      {"relative XDG_DATA_HOME is invalid", "relative/data", fromHome},
  };
  EnvOverride home("HOME", (dir.path() + "/home").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each case and undone at the end of the pass, while HOME stays the same
    // throughout.
    EnvOverride env("XDG_DATA_HOME", c.xdgValue);
    EXPECT_EQ(fs::path(defaultDataDir()), fs::path(c.expected));
    EXPECT_TRUE(fs::is_directory(c.expected));
  }
  // A relative value must be passed over altogether, without a folder being made under the working
  // directory.
  EXPECT_FALSE(fs::exists("relative"));
}

}  // namespace
}  // namespace qv
