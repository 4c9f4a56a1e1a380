/*
 * Tests the JSON form of profiles in both directions and the one-way JSON dump of object graphs.
 * For profiles, field order, map order and rejection messages are pinned; the rejection cases are
 * edits of the text profileToJson gives, so they depend on its exact spacing and indentation. Most
 * graphs are assembled by hand, with layout() supplying the class descriptions, in order to reach
 * shared objects, cycles, and the limits on depth and size.
 */
#include "game/state/profile_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/state/nrbf_reader.h"
#include "game/state/nrbf_test_support.h"

namespace Wux {
namespace {

using nrbf::ArrayValue;
using nrbf::ClassInstance;
using nrbf::ClassLayout;
using nrbf::Graph;
using nrbf::MemberType;
using nrbf::PrimitiveType;
using nrbf::Ref;
using nrbf::Value;

Wux::UserInfo sample() {
  Wux::UserInfo user;
  Wux::PlayerInfo a;
  // Key 4 goes in before key 1, so output sorted by key would be noticed. The tick count is above
  // 2^53, so passing it through a double could change its last digits.
  a.playerId = 4;
  a.deadTime = {638'501'616'012'345'678, DateTimeKind::Local};
  a.isDead = true;
  user.playerInfo.add(4, a);
  user.playerInfo.add(1, Wux::PlayerInfo{});
  Wux::PlayerInfo e;
  e.deadTime = {5, DateTimeKind::Utc};
  user.enemyInfo.add(2, e);
  user.playerID = 4;
  user.enemyID = 2;
  user.lostEnemies = {2, 1};
  return user;
}

TEST(ProfileJson, WritesTheDocumentedForm) {
  // ordered_json keeps the fields as they were written, so the dump below checks their order while
  // ignoring the writer's line breaks and indentation.
  auto j = nlohmann::ordered_json::parse(profileToJson(sample()));
  EXPECT_EQ(j.dump(), R"({"playerInfo":{"4":{"playerId":4,"deadTime":{"ticks":638501616012345678,"kind":"Local"},)"
                      R"("isDead":true,"isLocked":false},"1":{"playerId":0,"deadTime":{"ticks":0,"kind":"Unspecified"},)"
                      R"("isDead":false,"isLocked":false}},"enemyInfo":{"2":{"playerId":0,"deadTime":{"ticks":5,"kind":)"
                      R"("Utc"},"isDead":false,"isLocked":false}},"playerID":4,"enemyID":2,"lostEnemies":[2,1]})");
}

TEST(ProfileJson, RoundTripsAProfileKeepingMapOrder) {
  std::string error;
  auto back = profileFromJson(profileToJson(sample()), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, sample());
}

TEST(ProfileJson, RejectsMalformedProfilesWithAReason) {
  const std::string good = profileToJson(sample());
  // Replaces the first occurrence only. The check on the position catches an edit whose search
  // text no longer matches the writer's output, which would otherwise leave nothing to reject.
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  struct Case {
    std::string text;
    const char* error;
  };
  // The numbers sit on boundaries. 2147483648 is one above the int32 maximum, so it is an integer
  // out of range, while 99999999999999999999 exceeds even 64 bits, so the parser holds it as a
  // float and it counts as no integer. The second ticks value is one past the largest .NET
  // DateTime. Renaming key "1" to "4" gives a duplicate, which has to be reported rather than
  // letting one entry replace the other.
  std::vector<Case> cases = {
      {"{", "not JSON: parse error"},
      {"[]", "the profile is not an object"},
      {edited("\"playerID\": 4", "\"playerId\": 4"), "has no field \"playerID\""},
      {edited("\"enemyID\": 2", "\"enemyID\": 2, \"extra\": 1"), "unknown field \"extra\""},
      {edited("\"playerID\": 4", "\"playerID\": 4.5"), "playerID is not an integer"},
      {edited("\"playerID\": 4", "\"playerID\": 2147483648"), "playerID is out of range"},
      {edited("\"enemyID\": 2", "\"enemyID\": 99999999999999999999"), "enemyID is not an integer"},
      {edited("\"kind\": \"Utc\"", "\"kind\": \"utc\""), "enemyInfo.2.deadTime.kind is not"},
      {edited("\"ticks\": 5", "\"ticks\": -1"), "enemyInfo.2.deadTime.ticks is out of range"},
      {edited("\"ticks\": 5", "\"ticks\": 3155378976000000000"), "ticks is out of range"},
      {edited("\"2\": {", "\"two\": {"), "key \"two\" is not an id"},
      {edited("\"1\": {", "\"4\": {"), "the JSON names the key \"4\" twice"},
      {edited("\"isDead\": true", "\"isDead\": 1"), "playerInfo.4.isDead is not true or false"},
      {edited("[\n    2,", "[\n    \"2\","), "lostEnemies[0] is not an integer"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(profileFromJson(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.error << " / got: " << error;
  }
}

// Every member is declared as an object, whatever value a test puts in it, so the dump has to go
// by the value held. Without a library argument the dump shows a null $library.
std::shared_ptr<const ClassLayout> layout(std::string name, std::vector<std::string> members,
                                          std::optional<std::string> library = {}) {
  auto l = std::make_shared<ClassLayout>();
  l->name = std::move(name);
  l->library = std::move(library);
  l->memberNames = std::move(members);
  l->memberTypes.assign(l->memberNames.size(), MemberType::ofObject());
  return l;
}

TEST(GraphJson, DumpsEveryKindOfValue) {
  Graph g;
  g.rootId = 1;
  ArrayValue grid;
  grid.arrayType = nrbf::ArrayType::Rectangular;
  // Two rows of three: the six elements lie row by row, so 1 to 6 must come out as [1,2,3] and
  // [4,5,6].
  grid.lengths = {2, 3};
  grid.elementType = MemberType::ofPrimitive(PrimitiveType::Int32);
  for (int i = 1; i <= 6; ++i) grid.elements.push_back(int32_t{i});
  ArrayValue empty;
  empty.lengths = {0};
  g.objects.emplace(2, grid);
  g.objects.emplace(3, empty);
  // The quote, the line break and the control character all need escaping in JSON. The space after
  // \x01 also ends the hex escape in the C++ literal.
  g.objects.emplace(4, std::string("a \"quoted\"\n\x01 text"));
  // Members a and b of the root both refer to this object.
  g.objects.emplace(5, ClassInstance{layout("Shared", {"n"}), {int8_t{-1}}, false});
  // Names and values are matched by position, sixteen of each, so a new member needs its value at
  // the same place in the second list. Object 1 also refers to itself through self, which makes
  // the cycle.
  g.objects.emplace(
      1, ClassInstance{layout("Root", {"grid", "empty", "text", "a", "b", "self", "when", "money", "small", "c", "cs",
                                       "span", "nan", "f", "big", "nothing"},
                              "My.Lib"),
                       {Ref{2}, Ref{3}, Ref{4}, Ref{5}, Ref{5}, Ref{1}, DateTime{42, DateTimeKind::Utc},
                        nrbf::Decimal{"-0012.500"}, nrbf::Decimal{"0.5"}, nrbf::Char{u'\u00e9'}, nrbf::Char{0xd800},
                        nrbf::TimeSpan{-10}, std::numeric_limits<double>::quiet_NaN(), 0.1f,
                        uint64_t{18446744073709551615ull}, nrbf::Null{}},
                       false});
  std::string error;
  auto json = graphToJson(g, &error);
  ASSERT_TRUE(json) << error;
  // Exact digits of the decimals survive, so compare text for them and parse the rest.
  EXPECT_NE(json->find("\"money\": -12.500,"), std::string::npos) << *json;
  // JSON allows no extra leading zeros, so -0012.500 loses its two, while 0.5 keeps the one it
  // needs. The trailing zeros of 12.500 stay.
  EXPECT_NE(json->find("\"small\": 0.5,"), std::string::npos);
  auto j = nlohmann::json::parse(*json);
  EXPECT_EQ(j["$type"], "Root");
  EXPECT_EQ(j["$library"], "My.Lib");
  EXPECT_EQ(j["grid"], nlohmann::json::parse("[[1,2,3],[4,5,6]]"));
  EXPECT_EQ(j["empty"], nlohmann::json::array());
  EXPECT_EQ(j["text"], "a \"quoted\"\n\x01 text");
  EXPECT_EQ(j["a"], nlohmann::json::parse(R"({"$type":"Shared","$library":null,"n":-1})"));
  EXPECT_EQ(j["b"], j["a"]);  // shared, not a cycle: written out again
  // An object that is still being written is replaced by a reference to its id, which ends the
  // recursion.
  EXPECT_EQ(j["self"], nlohmann::json::parse(R"({"$ref":1})"));
  EXPECT_EQ(j["when"], nlohmann::json::parse(R"({"ticks":42,"kind":"Utc"})"));
  EXPECT_EQ(j["c"], "\xc3\xa9");
  // 0xD800 is half of a surrogate pair and has no UTF-8 form, so U+FFFD stands in for it.
  EXPECT_EQ(j["cs"], "\xef\xbf\xbd");
  EXPECT_EQ(j["span"], -10);
  // JSON has no NaN, so the value becomes null, just like a real null below.
  EXPECT_TRUE(j["nan"].is_null());
  // Widening 0.1f to double before printing would give about 0.10000000149 and fail here.
  EXPECT_EQ(j["f"].get<double>(), 0.1);  // the float's shortest text
  // The largest uint64 does not fit a signed 64-bit integer, so it must be written as unsigned.
  EXPECT_EQ(j["big"].get<uint64_t>(), 18446744073709551615ull);
  EXPECT_TRUE(j["nothing"].is_null());
}

TEST(GraphJson, DumpsARealStreamAndStopsAtEndlessNesting) {
  auto graph = nrbf::readNrbf(Wux::testing::base64FixtureBytes("linkedlist_point.b64"));
  ASSERT_TRUE(graph);
  auto json = graphToJson(*graph);
  ASSERT_TRUE(json);
  auto j = nlohmann::json::parse(*json);
  EXPECT_EQ(j["Data"][1]["X"], 4);
  EXPECT_EQ(j["Data"][1]["$library"],
            "System.Runtime.Serialization.Formatters.Tests, Version=4.0.3.0, Culture=neutral, PublicKeyToken=9d77cc7ad39b68eb");

  // A chain of 2000 objects, each holding the next: deeper than the dump goes.
  Graph chain;
  chain.rootId = 1;
  auto link = layout("Link", {"next"});
  // Object i refers to object i + 1, and the last one ends the chain. There is no cycle here, so
  // only the depth limit can stop the dump.
  for (int i = 1; i <= 2000; ++i) chain.objects.emplace(i, ClassInstance{link, {i < 2000 ? Value{Ref{i + 1}} : Value{}}, false});
  std::string error;
  EXPECT_FALSE(graphToJson(chain, &error));
  EXPECT_NE(error.find("deeper than 1000"), std::string::npos) << error;

  // A ladder whose every rung links to the next twice: 2^40 paths, far past the size limit.
  Graph ladder;
  ladder.rootId = 1;
  auto rung = layout("Rung", {"l", "r"});
  // With 40 rungs the depth limit is not reached, and shared objects are written out again each
  // time. The size therefore has to be checked while writing, since the full text could not be
  // built first.
  for (int i = 1; i <= 40; ++i)
    ladder.objects.emplace(i, ClassInstance{rung, {i < 40 ? Value{Ref{i + 1}} : Value{}, i < 40 ? Value{Ref{i + 1}} : Value{}}, false});
  EXPECT_FALSE(graphToJson(ladder, &error));
  EXPECT_NE(error.find("longer than 67108864 bytes"), std::string::npos) << error;
  // The optional third argument replaces the default limit of 64 MiB, and the message reports the
  // limit in force.
  EXPECT_FALSE(graphToJson(ladder, &error, 1000));
  EXPECT_NE(error.find("longer than 1000 bytes"), std::string::npos) << error;
}

}  // namespace
}  // namespace Wux
