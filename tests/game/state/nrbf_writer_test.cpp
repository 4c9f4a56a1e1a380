/*
 * Checks writeNrbf in three ways: bytes read from a fixture must come back unchanged, graphs built
 * by hand must survive a write and a read, and graphs that break a rule must be refused with a
 * clear message. The reader serves as the other half of the first two, so a fault there can show
 * up here as well. Hand-built graphs take their classes from layout() and their simple arrays from
 * objectArrayOf().
 */
#include "game/state/nrbf_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/state/nrbf_reader.h"
#include "game/state/nrbf_test_support.h"
#include "game/state/profile_json.h"

namespace Wux::nrbf {
namespace {

using Wux::testing::base64FixtureBytes;
using Wux::testing::hexFixture;

// On failure the message is recorded and an empty vector returned, so the test carries on. A
// caller that slices the result relies on the write having succeeded.
std::vector<uint8_t> write(const Graph& g) {
  std::string error;
  auto bytes = writeNrbf(g, &error);
  EXPECT_TRUE(bytes) << error;
  return bytes ? *bytes : std::vector<uint8_t>{};
}

// Names and types are filled side by side, so index i means the same member in both lists. Leaving
// out library makes a core library class. The shared pointer lets several instances use one
// layout.
std::shared_ptr<const ClassLayout> layout(std::string name, std::vector<std::pair<std::string, MemberType>> members,
                                          std::optional<std::string> library = {}) {
  auto l = std::make_shared<ClassLayout>();
  l->name = std::move(name);
  l->library = std::move(library);
  for (auto& [n, t] : members) {
    l->memberNames.push_back(n);
    l->memberTypes.push_back(t);
  }
  return l;
}

Graph objectArrayOf(std::vector<Value> elements) {
  Graph g;
  g.rootId = 1;
  ArrayValue a;
  // The length is taken before the elements are moved away. In the other order it would be read
  // from a vector whose contents are gone.
  a.lengths = {static_cast<int32_t>(elements.size())};
  a.elementType = MemberType::ofObject();
  a.elements = std::move(elements);
  g.objects.emplace(1, std::move(a));
  return g;
}

// Reading real BinaryFormatter output and writing the graph again gives the same bytes: ids,
// record choice, library placement and null runs all follow .NET.
TEST(NrbfWriter, RewritesRealBinaryFormatterStreamsByteForByte) {
  for (const char* name : {"dict_string_string.b64", "dict_int_int_capacity4.b64", "dict_int_point_empty.b64",
                           "linkedlist_int.b64", "linkedlist_point.b64", "arraylist_ints.b64",
                           "arraylist_capacity7.b64", "int32_min.b64", "char_max.b64", "double_min.b64",
                           "string_nihao.b64", "exception.b64"}) {
    std::vector<uint8_t> original = base64FixtureBytes(name);
    auto graph = readNrbf(original);
    ASSERT_TRUE(graph) << name;
    // Any freedom the writer took with ids or record choice would show here, even if the result
    // still read back as an equal graph.
    EXPECT_EQ(write(*graph), original) << name;
  }
}

TEST(NrbfWriter, RewritesTheHandLaidProfileStreamsByteForByte) {
  for (const char* name : {"profile_full.hex", "profile_empty_parts.hex"}) {
    std::vector<uint8_t> original = hexFixture(name);
    auto graph = readNrbf(original);
    ASSERT_TRUE(graph) << name;
    EXPECT_EQ(write(*graph), original) << name;
  }
}

TEST(NrbfWriter, WritesNullRunsAsDotNetDoes) {
  auto bytesFor = [](size_t nulls) {
    auto bytes = write(objectArrayOf(std::vector<Value>(nulls, Null{})));
    // Header (17), ArraySingleObject (9), the nulls, MessageEnd.
    return std::vector<uint8_t>(bytes.begin() + 26, bytes.end() - 1);
  };
  // One null has a tag of its own. Up to 255, a run is 0x0d and a one-byte count; 300 does not
  // fit, so it becomes 0x0e and four bytes, 0x12c low byte first.
  EXPECT_EQ(bytesFor(1), (std::vector<uint8_t>{0x0a}));
  EXPECT_EQ(bytesFor(3), (std::vector<uint8_t>{0x0d, 0x03}));
  EXPECT_EQ(bytesFor(300), (std::vector<uint8_t>{0x0e, 0x2c, 0x01, 0x00, 0x00}));
  // A value ends the run before it: two nulls, then the int 4 with its tag and type, then a lone
  // null in its short form.
  auto mixed = write(objectArrayOf({Null{}, Null{}, int32_t{4}, Null{}}));
  EXPECT_EQ(std::vector<uint8_t>(mixed.begin() + 26, mixed.end() - 1),
            (std::vector<uint8_t>{0x0d, 0x02, 0x08, 0x08, 0x04, 0x00, 0x00, 0x00, 0x0a}));
}

TEST(NrbfWriter, RoundTripsAGraphOfEveryKind) {
  Graph g;
  g.rootId = 1;
  auto point = layout("P", {{"x", MemberType::ofPrimitive(PrimitiveType::Int16)}}, "Lib");
  auto holder = layout("H",
                       {{"text", MemberType::ofString()},
                        {"same", MemberType::ofString()},
                        {"any", MemberType::ofObject()},
                        {"p", MemberType::ofClass("P", "Lib")},
                        {"grid", MemberType::ofObject()},
                        {"self", MemberType::ofObject()},
                        {"when", MemberType::ofPrimitive(PrimitiveType::DateTime)},
                        {"money", MemberType::ofPrimitive(PrimitiveType::Decimal)},
                        {"c", MemberType::ofPrimitive(PrimitiveType::Char)}});
  // Both text and same point to this string, so sharing has to survive the trip. Objects go in by
  // id, and the root may be added last.
  g.objects.emplace(2, std::string("shared"));
  g.objects.emplace(3, ClassInstance{point, {int16_t{-7}}, true});
  ArrayValue grid;
  grid.arrayType = ArrayType::Rectangular;
  grid.lengths = {2, 2};
  grid.elementType = MemberType::ofPrimitive(PrimitiveType::Double);
  grid.elements = {1.0, 2.5, -0.0, 1e300};
  g.objects.emplace(4, grid);
  // Values follow the member order of the layout, nine for nine. The sixth is a Ref to the holder
  // itself, a cycle that is harmless because a class is written as a reference.
  g.objects.emplace(1, ClassInstance{holder,
                                      {Ref{2}, Ref{2}, uint64_t{UINT64_MAX}, Ref{3}, Ref{4}, Ref{1},
                                       DateTime{12345, DateTimeKind::Utc}, Decimal{"-0.50"}, Char{u'\u00e9'}},
                                      false});
  std::vector<uint8_t> bytes = write(g);
  std::string error;
  auto back = readNrbf(bytes, &error);
  ASSERT_TRUE(back) << error;
  auto before = graphToJson(g);
  auto after = graphToJson(*back);
  ASSERT_TRUE(before && after);
  // Comparing JSON text covers the whole graph at once and gives a readable difference on failure.
  // The second write below then shows that the bytes are stable.
  EXPECT_EQ(*before, *after);
  EXPECT_EQ(write(*back), bytes);
}

TEST(NrbfWriter, RefusesGraphsItCannotWrite) {
  struct Case {
    const char* name;
    Graph graph;
    const char* error;
  };
  auto one = layout("C", {{"a", MemberType::ofPrimitive(PrimitiveType::Int32)}});
  auto recursive = layout("S", {{"s", MemberType::ofSystemClass("S")}});
  auto untyped = std::make_shared<ClassLayout>();
  untyped->name = "U";
  untyped->memberNames = {"a"};
  std::vector<Case> cases;
  // A default Graph has root id 0 and no objects, which gives the number in the expected text.
  cases.push_back({"no root", Graph{}, "root object 0"});
  cases.push_back({"dangling link", objectArrayOf({Ref{5}}), "object 5"});
  Graph mismatch;
  mismatch.rootId = 1;
  mismatch.objects.emplace(1, ClassInstance{one, {true}, false});
  cases.push_back({"wrong primitive", std::move(mismatch), "member a of C: a value that is not a Int32"});
  Graph loop;
  loop.rootId = 1;
  loop.objects.emplace(1, ClassInstance{recursive, {Ref{2}}, false});
  // Object 2 is a struct, and structs are written inside their holder, not by reference. One that
  // contains itself would never end, so the depth limit of 64 has to stop it.
  loop.objects.emplace(2, ClassInstance{recursive, {Ref{2}}, true});
  cases.push_back({"a struct inside itself", std::move(loop), "nested deeper than 64"});
  Graph noTypes;
  noTypes.rootId = 1;
  // The null value would suit many types, so the refusal comes from the layout's empty type list
  // and not from a mismatch.
  noTypes.objects.emplace(1, ClassInstance{untyped, {Null{}}, false});
  cases.push_back({"no member types", std::move(noTypes), "has no member types"});
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(writeNrbf(c.graph, &error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << " gave: " << error;
  }
}

}  // namespace
}  // namespace Wux::nrbf
