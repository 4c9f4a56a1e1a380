/*
 * Stores and loads entries in real temporary folders and checks what the cache answers. An entry
 * is addressed by kind, name and a hash of the content it was made from; a load ends as a hit, a
 * miss or damaged, and `problem` carries the reason when something fails. Some tests go round the
 * cache, using pathOf to look for an entry's file or to spoil it, and then ask the cache again.
 */
#include "platform/core/content_cache.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/temp_env.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ContentCache, KeepsAnEntryPerNameAndContent) {
  test::TempDir dir;
  ContentCache cache(dir.path());
  const std::uint64_t v1 = contentHash("<svg v1/>"), v2 = contentHash("<svg v2/>");
  // Were the two hashes equal, the v2 lookup below would find the v1 entry and the test could not
  // tell content apart.
  ASSERT_NE(v1, v2);
  std::vector<std::uint8_t> got;
  std::string problem;
  EXPECT_EQ(cache.load("sprites", "coin", v1, got, problem), ContentCache::Found::Miss);

  ASSERT_TRUE(cache.store("sprites", "coin", v1, bytes("pixels one"), problem)) << problem;
  // This name begins with "coin" too. Storing a new "coin" removes the older entry of that name,
  // and a bare prefix match would wrongly take this one with it.
  ASSERT_TRUE(cache.store("sprites", "coin-2x", v1, bytes("other sprite"), problem)) << problem;
  EXPECT_EQ(cache.load("sprites", "coin", v1, got, problem), ContentCache::Found::Hit);
  EXPECT_EQ(got, bytes("pixels one"));
  EXPECT_EQ(cache.load("sounds", "coin", v1, got, problem), ContentCache::Found::Miss) << "kinds are apart";

  // Changed content: a new entry, and the old one of that name goes; other names stay.
  EXPECT_EQ(cache.load("sprites", "coin", v2, got, problem), ContentCache::Found::Miss);
  ASSERT_TRUE(cache.store("sprites", "coin", v2, bytes("pixels two"), problem)) << problem;
  EXPECT_FALSE(fs::exists(cache.pathOf("sprites", "coin", v1)));
  EXPECT_EQ(cache.load("sprites", "coin-2x", v1, got, problem), ContentCache::Found::Hit);
  EXPECT_EQ(cache.load("sprites", "coin", v2, got, problem), ContentCache::Found::Hit);
  EXPECT_EQ(got, bytes("pixels two"));

  // An empty payload is an entry too, and a name cannot lead out of the folder.
  ASSERT_TRUE(cache.store("sounds", "../../escape", v1, {}, problem)) << problem;
  EXPECT_EQ(cache.load("sounds", "../../escape", v1, got, problem), ContentCache::Found::Hit);
  EXPECT_EQ(fs::path(cache.pathOf("sounds", "../../escape", v1)).parent_path(), fs::path(dir.path()) / "sounds");
}

TEST(ContentCache, ADamagedEntryIsToldApartFromAMissingOne) {
  test::TempDir dir;
  ContentCache cache(dir.path());
  const std::uint64_t key = contentHash("recipe");
  const std::string payload = "0123456789abcdef0123456789abcdef";
  // One way to spoil a stored file: `damage` edits its bytes in memory, and `reason` is a part of
  // the text load must then give.
  struct Case {
    const char* what;
    std::function<void(std::string& file)> damage;
    const char* reason;
  };
  // The reasons show which check speaks up. A file of 10 bytes is too short for its header and is
  // "cut short", while one that lost 3 bytes at the end still has a header, whose size no longer
  // fits. The flipped byte leaves the size as it was, so the checksum has to catch it.
  const Case cases[] = {
      {"cut short", [](std::string& f) { f.resize(f.size() - 3); }, "size does not match"},
      {"header only half there", [](std::string& f) { f.resize(10); }, "cut short"},
      {"a byte flipped", [](std::string& f) { f[f.size() - 5] ^= 0x40; }, "checksum"},
      {"another file", [](std::string& f) { f.replace(0, 8, "GARBAGE!"); }, "not a cache entry"},
      {"a longer tail", [](std::string& f) { f += "more"; }, "size does not match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string problem;
    // A good entry is stored anew in each round, so the damages do not add up.
    ASSERT_TRUE(cache.store("sounds", "hit", key, bytes(payload), problem));
    const std::string path = cache.pathOf("sounds", "hit", key);
    std::string file;
    {
      std::ifstream in(path, std::ios::binary);
      file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    c.damage(file);
    // Truncating matters for the shortened cases, where the old tail would otherwise remain. The
    // temporary stream is closed at the end of the statement, before load reads the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    std::vector<std::uint8_t> got;
    EXPECT_EQ(cache.load("sounds", "hit", key, got, problem), ContentCache::Found::Damaged);
    EXPECT_THAT(problem, ::testing::HasSubstr(c.reason));
    EXPECT_TRUE(got.empty());
    // Storing again mends it.
    ASSERT_TRUE(cache.store("sounds", "hit", key, bytes(payload), problem));
    EXPECT_EQ(cache.load("sounds", "hit", key, got, problem), ContentCache::Found::Hit);
  }
}

TEST(ContentCache, WithoutAFolderEverythingMisses) {
  ContentCache cache("");
  std::string problem;
  std::vector<std::uint8_t> got;
  EXPECT_FALSE(cache.enabled());
  // A cache without a folder reports success and keeps nothing, so callers can store without
  // asking enabled() first.
  EXPECT_TRUE(cache.store("sprites", "coin", 1, bytes("x"), problem));
  EXPECT_EQ(cache.load("sprites", "coin", 1, got, problem), ContentCache::Found::Miss);
}

TEST(ContentCache, AFolderThatCannotBeMadeIsAReasonNotACrash) {
  test::TempDir dir;
  // A regular file where the folder should be: no subfolder can be made under it, whatever rights
  // the test runs with.
  const std::string blocker = dir.path() + "/file";
  std::ofstream(blocker) << "in the way";
  ContentCache cache(blocker);
  std::string problem;
  EXPECT_FALSE(cache.store("sprites", "coin", 1, bytes("x"), problem));
  EXPECT_THAT(problem, ::testing::HasSubstr("cannot create"));
}

}  // namespace
}  // namespace qv
