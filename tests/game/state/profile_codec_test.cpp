/*
 * Checks the conversion of a profile to and from Base64 text by way of two inner stages, raw
 * MS-NRBF bytes and an object graph. Fixture bytes pin the format in both directions, and round
 * trips then cover values the fixtures lack. The error tests enter at the stage they aim at: bad
 * text goes through decodeError, while damaged graphs are made by editing a parsed fixture in
 * memory and handing it to profileFromGraph. Error texts are compared too, so rewording a message
 * in the codec breaks tests here.
 */
#include "game/state/profile_codec.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/state/base64.h"
#include "game/state/nrbf_reader.h"
#include "game/state/nrbf_test_support.h"
#include "game/state/nrbf_writer.h"

namespace Wux {
namespace {

using nrbf::ClassInstance;
using nrbf::ClassLayout;
using nrbf::Graph;
using nrbf::Value;
using Wux::testing::base64Fixture;
using Wux::testing::hexFixture;

constexpr int64_t kMay1Noon = 638'501'616'000'000'000;  // 2024-05-01 12:00:00
// A tick is 100 ns, so an hour is 3600 s times 10,000,000.
constexpr int64_t kHour = 36'000'000'000;

// isLocked keeps its default, so records built through this helper do not exercise that flag.
Wux::PlayerInfo info(int playerId, DateTime deadTime, bool isDead) {
  Wux::PlayerInfo p;
  p.playerId = playerId;
  p.deadTime = deadTime;
  p.isDead = isDead;
  return p;
}

// The profile that tests/data/nrbf/profile_full.hex holds.
Wux::UserInfo fullProfile() {
  Wux::UserInfo user;
  user.playerInfo.add(1, info(0, {kMay1Noon - 3 * kHour, DateTimeKind::Local}, false));
  user.playerInfo.add(3, info(3, {kMay1Noon + 12'345'678, DateTimeKind::Local}, true));
  // With the Local entries above, these two complete the set of three date-time kinds; the second
  // also has zero ticks.
  user.enemyInfo.add(1, info(0, {638'357'968'000'000'000, DateTimeKind::Utc}, false));
  user.enemyInfo.add(2, info(1, {0, DateTimeKind::Unspecified}, false));
  user.playerID = 3;
  user.enemyID = 2;
  user.lostEnemies = {1};
  return user;
}

// The profile that tests/data/nrbf/profile_empty_parts.hex holds.
Wux::UserInfo emptyPartsProfile() {
  Wux::UserInfo user;
  // enemyInfo and lostEnemies stay empty although enemyID is 1, so the codec has to carry an id
  // that has no matching entry.
  user.playerInfo.add(1, info(0, {kMay1Noon - 3 * kHour, DateTimeKind::Local}, false));
  user.playerID = 1;
  user.enemyID = 1;
  return user;
}

// A failed decode marks the test as failed with the codec's reason and then yields a default
// profile, so the caller's comparison can run without touching an empty optional.
Wux::UserInfo decodeOrFail(const std::string& text) {
  std::string error;
  auto user = decodeProfile(text, &error);
  EXPECT_TRUE(user) << error;
  return user ? *user : Wux::UserInfo{};
}

// Expects the decode to fail. If the text decodes after all, the test is marked as failed here and
// still runs on with whatever the error string holds.
std::string decodeError(const std::string& text) {
  std::string error;
  EXPECT_FALSE(decodeProfile(text, &error));
  return error;
}

TEST(ProfileCodec, ReadsTheHandLaidStreams) {
  EXPECT_EQ(decodeOrFail(base64Encode(hexFixture("profile_full.hex"))), fullProfile());
  EXPECT_EQ(decodeOrFail(base64Encode(hexFixture("profile_empty_parts.hex"))), emptyPartsProfile());
}

TEST(ProfileCodec, WritesExactlyWhatBinaryFormatterWrites) {
  // Comparing bytes is stricter than decoding again: a change in object ids or record order might
  // still load, but it fails here.
  EXPECT_EQ(profileToNrbf(fullProfile()), hexFixture("profile_full.hex"));
  EXPECT_EQ(profileToNrbf(emptyPartsProfile()), hexFixture("profile_empty_parts.hex"));
  EXPECT_EQ(encodeProfile(fullProfile()), base64Encode(hexFixture("profile_full.hex")));
}

TEST(ProfileCodec, RoundTripsMapsIdsListOrderAndDateTimes) {
  std::vector<Wux::UserInfo> profiles;
  profiles.push_back(Wux::UserInfo::fresh({kMay1Noon, DateTimeKind::Local}));
  profiles.push_back(Wux::UserInfo{});
  // Edge values: the largest tick count, a negative key, keys out of numeric order, both int32
  // limits, and a playerID without an entry in the map.
  Wux::UserInfo odd;
  odd.playerInfo.add(9, info(9, {DateTime::kMaxTicks, DateTimeKind::Local}, true));
  odd.playerInfo.add(-2, info(-2, {1, DateTimeKind::Utc}, false));
  odd.playerInfo.add(7, info(0, {kMay1Noon + 1, DateTimeKind::Unspecified}, true));
  odd.enemyInfo.add(4, info(INT32_MIN, {kMay1Noon, DateTimeKind::Local}, false));
  odd.playerID = INT32_MAX;
  odd.enemyID = 0;
  odd.lostEnemies = {5, 3, 9, 1, 7, 2, 11, 4, 6};  // past two list growths
  profiles.push_back(odd);
  Wux::UserInfo big;
  // playerInfo keys rise from 3 to 600 while enemyInfo keys fall from 999 to 800, so sorting the
  // entries in either direction breaks one of the maps.
  for (int i = 1; i <= 200; ++i) {
    big.playerInfo.add(i * 3, info(i, {kMay1Noon + i, DateTimeKind::Local}, i % 2 == 0));
    big.enemyInfo.add(1000 - i, info(i, {kMay1Noon - i, DateTimeKind::Utc}, false));
    big.lostEnemies.push_back(1000 - i);
  }
  profiles.push_back(big);
  for (const auto& user : profiles) {
    std::string text = encodeProfile(user);
    // The encoder must give one unbroken line, yet the decoder accepts a line break at the end, as
    // the last check shows.
    EXPECT_EQ(text.find_first_of("\n\r "), std::string::npos);
    EXPECT_EQ(decodeOrFail(text), user);
    EXPECT_EQ(decodeOrFail(text + "\n"), user);
  }
}

TEST(ProfileCodec, SizesDictionariesAndListsAsDotNetGrowsThem) {
  // Builds a profile with the given number of entries in one map and one list, then reads the
  // sizing fields from its graph. The keys are distinct, so each entry is one add and both version
  // counters equal the number of entries.
  auto sizes = [](size_t entries) {
    Wux::UserInfo user;
    for (size_t i = 0; i < entries; ++i) {
      user.playerInfo.add(static_cast<int>(i), {});
      user.lostEnemies.push_back(static_cast<int>(i));
    }
    Graph g = profileToGraph(user);
    const ClassInstance* root = g.classAt(Value{nrbf::Ref{g.rootId}});
    // The path runs from the saved map through its first pair to the profile. These pointers lead
    // into g, which is local, so the lambda returns copied numbers.
    const ClassInstance* pair = g.classAt(g.arrayAt(*root->member("KeyValuePairs"))->elements[0]);
    const ClassInstance* u = g.classAt(*pair->member("value"));
    const ClassInstance* dict = g.classAt(*u->member("playerInfo"));
    const ClassInstance* list = g.classAt(*u->member("lostEnemies"));
    return std::make_tuple(std::get<int32_t>(*dict->member("HashSize")), std::get<int32_t>(*dict->member("Version")),
                           g.arrayAt(*list->member("_items"))->elements.size(),
                           std::get<int32_t>(*list->member("_version")));
  };
  // When full, the hash table grows to the first prime in .NET's table that is at least twice the
  // old size: 3, 7, 17, 37, 89, 197. The item array starts at 4 and doubles. With 18 entries the
  // dictionary has outgrown 17 and has 37, while the list has outgrown 16 and has 32. With no
  // entries both stay at 0.
  EXPECT_EQ(sizes(0), std::make_tuple(0, 0, size_t{0}, 0));
  EXPECT_EQ(sizes(1), std::make_tuple(3, 1, size_t{4}, 1));
  EXPECT_EQ(sizes(3), std::make_tuple(3, 3, size_t{4}, 3));
  EXPECT_EQ(sizes(4), std::make_tuple(7, 4, size_t{4}, 4));
  EXPECT_EQ(sizes(5), std::make_tuple(7, 5, size_t{8}, 5));
  EXPECT_EQ(sizes(8), std::make_tuple(17, 8, size_t{8}, 8));
  EXPECT_EQ(sizes(18), std::make_tuple(37, 18, size_t{32}, 18));
  EXPECT_EQ(sizes(50), std::make_tuple(89, 50, size_t{64}, 50));
  EXPECT_EQ(sizes(90), std::make_tuple(197, 90, size_t{128}, 90));
}

TEST(ProfileCodec, RejectsTextThatIsNotBase64) {
  // rfind with position 0 can match only at the start, so this checks a prefix.
  EXPECT_EQ(decodeError("this is not a save!").rfind("not Base64", 0), 0u);
  // Empty text gets past the Base64 check and is turned down as a stream, hence the different
  // message.
  EXPECT_EQ(decodeError("").find("empty stream"), 0u);
  EXPECT_NE(decodeError(base64Encode("hello world")).find("not an MS-NRBF stream"), std::string::npos);
}

TEST(ProfileCodec, RejectsBase64OfOtherGraphs) {
  EXPECT_EQ(decodeError(base64Fixture("dict_string_string.b64")),
            "not a saved profile: the saved map is a System.Collections.Generic.Dictionary`2[[System.String, mscorlib, "
            "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089],[System.String, mscorlib, "
            "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]], not a Dictionary<int, Wux.UserInfo>");
  EXPECT_EQ(decodeError(base64Fixture("string_nihao.b64")), "not a saved profile: the root object is not a class instance");
  EXPECT_NE(decodeError(base64Fixture("exception.b64")).find("System.Exception, not a Dictionary"), std::string::npos);
}

// Reads the full fixture, lets `change` edit the graph, writes it again and gives the error.
std::string errorAfter(const std::function<void(Graph&)>& change) {
  // The edited graph goes straight to profileFromGraph, with no Base64 in between, so the error
  // comes from the graph checks.
  auto graph = nrbf::readNrbf(hexFixture("profile_full.hex"));
  EXPECT_TRUE(graph);
  change(*graph);
  std::string error;
  EXPECT_FALSE(profileFromGraph(*graph, &error));
  return error;
}

ClassInstance& instanceOf(Graph& g, std::string_view name, int nth = 0) {
  // nth counts down only on objects whose class name matches, because && stops before it
  // otherwise; 0 gives the first match in the order of g.objects.
  for (auto& [id, object] : g.objects)
    if (auto* c = std::get_if<ClassInstance>(&object); c && c->className() == name && nth-- == 0) return *c;
  // Throwing turns a mistyped class name into a test failure instead of an edit that does nothing.
  throw std::runtime_error("no instance of " + std::string(name));
}

// Swaps the value alone and leaves the layout as it is, so a member can hold something other than
// its declared type. The member must exist in the layout, since the looked-up index is used
// directly.
void setMember(ClassInstance& c, std::string_view member, Value v) { c.values[*c.layout->indexOf(member)] = std::move(v); }

TEST(ProfileCodec, RejectsMapsWithoutTheProfileOrWithMembersOfWrongTypes) {
  struct Case {
    const char* name;
    std::function<void(Graph&)> change;
    const char* error;
  };
  // instanceOf compares whole names, so the generic arguments have to be spelled out with their
  // assembly details.
  const std::string outerPair =
      "System.Collections.Generic.KeyValuePair`2[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
      "PublicKeyToken=b77a5c561934e089],[Wux.UserInfo, Assembly-CSharp, Version=0.0.0.0, Culture=neutral, "
      "PublicKeyToken=null]]";
  std::vector<Case> cases = {
      {"no key 232", [&](Graph& g) { setMember(instanceOf(g, outerPair), "key", int32_t{231}); },
       "the saved map has no entry 232"},
      {"playerID of another type", [](Graph& g) { setMember(instanceOf(g, "Wux.UserInfo"), "playerID", int64_t{3}); },
       "Wux.UserInfo: member playerID is not of type Int32"},
      {"lostEnemies null", [](Graph& g) { setMember(instanceOf(g, "Wux.UserInfo"), "lostEnemies", nrbf::Null{}); },
       "member lostEnemies is not an object"},
      {"deadTime as ticks",
       [](Graph& g) { setMember(instanceOf(g, "Wux.PlayerInfo"), "deadTime", int64_t{kMay1Noon}); },
       "deadTime is not of type DateTime"},
      {"enemyInfo pointing at the saved map",
       [](Graph& g) { setMember(instanceOf(g, "Wux.UserInfo"), "enemyInfo", nrbf::Ref{g.rootId}); },
       "member enemyInfo of Wux.UserInfo is a System.Collections.Generic.Dictionary`2"},
      {"a key twice",
       [](Graph& g) {
         // Every pair in the two inner maps gets key 1, so the playerInfo keys go from 1 and 3 to
         // 1 and 1. The class name filter spares the outer pair, whose value type is Wux.UserInfo.
         for (auto& [id, object] : g.objects) {
           auto* c = std::get_if<ClassInstance>(&object);
           if (c && c->layout->indexOf("key") && c->className().find("Wux.PlayerInfo") != std::string::npos)
             setMember(*c, "key", int32_t{1});
         }
       },
       "holds key 1 twice"},
      {"list size past its items",
       [](Graph& g) {
         // The fixture's list holds one element in an item array of 4, so 5 is the smallest size
         // that cannot fit.
         setMember(instanceOf(g, "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, "
                                 "Culture=neutral, PublicKeyToken=b77a5c561934e089]]"),
                   "_size", int32_t{5});
       },
       "_size 5 does not fit _items"},
      {"a pair without a value", [&](Graph& g) { setMember(instanceOf(g, outerPair), "value", nrbf::Null{}); },
       "the value is not a Wux.UserInfo"},
      {"the value of another class",
       [&](Graph& g) { setMember(instanceOf(g, outerPair), "value", nrbf::Ref{16}); },  // object 16 is a PlayerInfo
       "the value is not a Wux.UserInfo"},
  };
  for (const Case& c : cases) {
    std::string error = errorAfter(c.change);
    // Each message must open with the common prefix and also name its own cause, so a case that
    // fails for another reason does not pass.
    EXPECT_EQ(error.rfind("not a saved profile: ", 0), 0u) << c.name << ": " << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << " gave: " << error;
  }
}

TEST(ProfileCodec, AMapWithoutKey232IsAGoodSaveWithoutAProfile) {
  // The two readers differ on this save: decodeProfileMap accepts it and gives an empty map, while
  // decodeProfile needs the entry and fails.
  const std::string save = Wux::testing::saveUnderKey(fullProfile(), 231);
  std::string error;
  auto map = decodeProfileMap(save, &error);
  ASSERT_TRUE(map) << error;
  EXPECT_TRUE(map->empty());  // the value under another key is not read
  // Read down to the profile, it has none.
  EXPECT_EQ(decodeError(save), "not a saved profile: the saved map has no entry 232");
  // With the key in place, the map holds the profile.
  map = decodeProfileMap(encodeProfile(fullProfile()));
  ASSERT_TRUE(map);
  EXPECT_EQ(*map, (Wux::UserInfoMap{{232, fullProfile()}}));
}

TEST(ProfileCodec, ReadsSavesWhoseTypeNamesCarryOtherAssemblyVersions) {
  // Older .NET and Mono runtimes write mscorlib 2.0.0.0; the profile is the same.
  auto graph = nrbf::readNrbf(hexFixture("profile_full.hex"));
  ASSERT_TRUE(graph);
  for (auto& [id, object] : graph->objects) {
    auto* c = std::get_if<ClassInstance>(&object);
    if (!c) continue;
    // The layout is copied before renaming because it is held by a shared pointer, and other
    // instances may use the same one.
    auto renamed = std::make_shared<ClassLayout>(*c->layout);
    for (size_t at; (at = renamed->name.find("Version=4.0.0.0")) != std::string::npos;)
      renamed->name.replace(at, 15, "Version=2.0.0.0");
    c->layout = renamed;
  }
  std::string error;
  auto user = profileFromGraph(*graph, &error);
  ASSERT_TRUE(user) << error;
  EXPECT_EQ(*user, fullProfile());
}

}  // namespace
}  // namespace Wux
