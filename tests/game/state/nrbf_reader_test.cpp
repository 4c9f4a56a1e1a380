/*
 * Checks what readNrbf makes of .NET binary streams, from recorded fixtures through records laid
 * byte by byte to damaged or oversized input. Tests of good streams pass their bytes through
 * read(), turn the root id into a class with root(), then follow members: a member holds either a
 * plain value or a Ref, which classAt, arrayAt and stringAt look up in the same graph. That graph
 * must therefore outlive the pointers taken from it. Tests of bad streams expect no graph and look
 * for a fixed phrase in the error text, so rewording an error in the reader breaks them.
 */
#include "game/state/nrbf_reader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

#include "game/state/nrbf_test_support.h"

namespace Wux::nrbf {
namespace {

using Wux::testing::base64FixtureBytes;
using Wux::testing::hexFixture;
using Wux::testing::StreamBuilder;

// Assembly part of a qualified type name. The table of faults joins it to "System.Int32, " to get
// a class whose name is that of a built-in type.
constexpr const char* kMscorlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// A failed read is recorded with the reader's own message but does not stop the test, so an empty
// Graph goes back to the caller. root() then throws on that graph instead of letting the test use
// a null pointer.
Graph read(const std::vector<uint8_t>& bytes) {
  std::string error;
  auto graph = readNrbf(bytes, &error);
  EXPECT_TRUE(graph) << error;
  return graph ? std::move(*graph) : Graph{};
}

// Counterpart of read() for streams that must fail. It returns the error text so that the caller
// can search it, and takes limits so that a small stream can exceed them.
std::string readError(const std::vector<uint8_t>& bytes, const ReaderLimits& limits = {}) {
  std::string error;
  auto graph = readNrbf(bytes, &error, limits);
  EXPECT_FALSE(graph);
  return error;
}

// The reference points into g, so g has to stay alive while it is used. A root that is a string or
// an array throws too, which is why the root string test calls stringAt instead.
const ClassInstance& root(const Graph& g) {
  const ClassInstance* c = g.classAt(Ref{g.rootId});
  if (!c) throw std::runtime_error("root is not a class");
  return *c;
}

// --- Real BinaryFormatter output ----------------------------------------------------------------

TEST(NrbfReaderRealStreams, DictionaryOfStrings) {
  Graph g = read(base64FixtureBytes("dict_string_string.b64"));
  const ClassInstance& dict = root(g);
  // rfind with start position 0 can match only at index 0, so a result of 0 means "starts with".
  // The rest of the generic name, with its further type arguments, is left unchecked.
  EXPECT_EQ(dict.className().rfind("System.Collections.Generic.Dictionary`2[[System.String, mscorlib", 0), 0u);
  // A class from the core library is stored without a library id, so the optional stays empty
  // rather than holding a name.
  EXPECT_FALSE(dict.layout->library);
  EXPECT_EQ(dict.layout->memberNames, (std::vector<std::string>{"Version", "Comparer", "HashSize", "KeyValuePairs"}));
  EXPECT_EQ(dict.layout->memberTypes[0], MemberType::ofPrimitive(PrimitiveType::Int32));
  EXPECT_EQ(dict.layout->memberTypes[1].binaryType, BinaryType::SystemClass);
  EXPECT_EQ(*dict.member("Version"), Value{int32_t{2}});
  EXPECT_EQ(*dict.member("HashSize"), Value{int32_t{3}});
  const ClassInstance* comparer = g.classAt(*dict.member("Comparer"));
  // The comparer has no fields, yet it must still be an object in the graph: an empty member list
  // is not the same as a missing instance.
  ASSERT_TRUE(comparer);
  EXPECT_TRUE(comparer->layout->memberNames.empty());
  const ArrayValue* pairs = g.arrayAt(*dict.member("KeyValuePairs"));
  ASSERT_TRUE(pairs);
  ASSERT_EQ(pairs->elements.size(), 2u);
  const char* expected[][2] = {{"a", "1"}, {"b", "2"}};
  for (size_t i = 0; i < 2; ++i) {
    const ClassInstance* pair = g.classAt(pairs->elements[i]);
    ASSERT_TRUE(pair);
    // KeyValuePair is a struct. The reader has to keep that fact on the instance, because the
    // layout alone does not tell a struct from a class.
    EXPECT_TRUE(pair->valueType);
    EXPECT_EQ(*g.stringAt(*pair->member("key")), expected[i][0]);
    EXPECT_EQ(*g.stringAt(*pair->member("value")), expected[i][1]);
  }
  // The second pair is a ClassWithId of the first: one layout.
  EXPECT_EQ(g.classAt(pairs->elements[0])->layout, g.classAt(pairs->elements[1])->layout);
}

TEST(NrbfReaderRealStreams, EmptyDictionariesWithAndWithoutBuckets) {
  Graph withBuckets = read(base64FixtureBytes("dict_int_int_capacity4.b64"));
  // Dictionary rounds a requested capacity up to a prime from its table, so 4 becomes 7 buckets
  // even though nothing was added.
  EXPECT_EQ(*root(withBuckets).member("HashSize"), Value{int32_t{7}});
  const ArrayValue* pairs = withBuckets.arrayAt(*root(withBuckets).member("KeyValuePairs"));
  ASSERT_TRUE(pairs);
  // Buckets exist, so the pairs array is written with length 0. Code that loads a dictionary meets
  // this form as well as the one below.
  EXPECT_EQ(pairs->lengths, std::vector<int32_t>{0});

  Graph never = read(base64FixtureBytes("dict_int_point_empty.b64"));
  // With no buckets allocated, .NET leaves KeyValuePairs out altogether. Looking that member up
  // finds nothing, so a loader must test for it before following it.
  EXPECT_EQ(root(never).layout->memberNames, (std::vector<std::string>{"Version", "Comparer", "HashSize"}));
  EXPECT_EQ(*root(never).member("HashSize"), Value{int32_t{0}});
}

TEST(NrbfReaderRealStreams, LinkedListOfIntsWithItsLibrary) {
  Graph g = read(base64FixtureBytes("linkedlist_int.b64"));
  const ClassInstance& list = root(g);
  EXPECT_EQ(list.layout->library, "System, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089");
  EXPECT_EQ(list.layout->memberTypes[2], MemberType::ofPrimitiveArray(PrimitiveType::Int32));
  const ArrayValue* data = g.arrayAt(*list.member("Data"));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->elements, (std::vector<Value>{int32_t{5}, int32_t{7}, int32_t{9}}));
}

TEST(NrbfReaderRealStreams, LinkedListOfUserClassesInAnotherLibrary) {
  Graph g = read(base64FixtureBytes("linkedlist_point.b64"));
  const ArrayValue* data = g.arrayAt(*root(g).member("Data"));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->elementType.binaryType, BinaryType::Class);
  EXPECT_EQ(data->elementType.className, "System.Runtime.Serialization.Formatters.Tests.Point");
  ASSERT_EQ(data->elements.size(), 2u);
  const ClassInstance* first = g.classAt(data->elements[0]);
  const ClassInstance* second = g.classAt(data->elements[1]);
  ASSERT_TRUE(first && second);
  // value_or turns a missing library into an empty string, which fails the prefix check as an
  // ordinary expectation instead of reading an empty optional.
  EXPECT_EQ(first->layout->library.value_or("").rfind("System.Runtime.Serialization.Formatters.Tests", 0), 0u);
  EXPECT_EQ(*first->member("X"), Value{int32_t{1}});
  EXPECT_EQ(*second->member("Y"), Value{int32_t{3}});
  // Layouts are held by shared pointer, so this compares addresses: both points must use the one
  // layout object, not two equal copies.
  EXPECT_EQ(first->layout, second->layout);
}

TEST(NrbfReaderRealStreams, ObjectArraysWithTypedPrimitivesAndNullRuns) {
  Graph ints = read(base64FixtureBytes("arraylist_ints.b64"));
  const ArrayValue* items = ints.arrayAt(*root(ints).member("_items"));
  ASSERT_TRUE(items);
  // The array is declared as Object, so the stream has to give a type with each int. The values
  // must still come out as plain int32 elements, the same as from a typed int array.
  EXPECT_EQ(items->elementType.binaryType, BinaryType::Object);
  EXPECT_EQ(items->elements, (std::vector<Value>{int32_t{5}, int32_t{7}, int32_t{9}}));

  Graph empty = read(base64FixtureBytes("arraylist_capacity7.b64"));
  const ArrayValue* nulls = empty.arrayAt(*root(empty).member("_items"));
  ASSERT_TRUE(nulls);
  // A run of nulls takes one record in the stream but is expanded in the graph: seven slots, one
  // Null each, so that element indexes stay true.
  EXPECT_EQ(nulls->elements, std::vector<Value>(7, Null{}));
}

TEST(NrbfReaderRealStreams, BoxedPrimitivesAndARootString) {
  // The temporary graph lives until the whole comparison is done, so the reference from root() and
  // the member taken from it remain valid here. Splitting this line would need a named Graph.
  EXPECT_EQ(*root(read(base64FixtureBytes("int32_min.b64"))).member("m_value"), Value{int32_t{INT32_MIN}});
  EXPECT_EQ(*root(read(base64FixtureBytes("char_max.b64"))).member("m_value"), Value{Char{0xffff}});
  // double.MinValue in .NET is the most negative finite number, which is -DBL_MAX in C++. DBL_MIN
  // is the smallest positive normal number and would be wrong.
  EXPECT_EQ(*root(read(base64FixtureBytes("double_min.b64"))).member("m_value"), Value{-DBL_MAX});
  Graph s = read(base64FixtureBytes("string_nihao.b64"));
  // The root here is a string object, not a class. The text is held as UTF-8, so its two
  // characters compare as six bytes.
  EXPECT_EQ(*s.stringAt(Ref{s.rootId}), "\xe4\xbd\xa0\xe5\xa5\xbd");
}

TEST(NrbfReaderRealStreams, ExceptionWithNullsForwardReferencesAndClassWithId) {
  Graph g = read(base64FixtureBytes("exception.b64"));
  const ClassInstance& ex = root(g);
  EXPECT_EQ(ex.className(), "System.Exception");
  EXPECT_EQ(*g.stringAt(*ex.member("Message")), "message");
  EXPECT_EQ(*g.stringAt(*ex.member("HelpURL")), "http://msdn.microsoft.com");
  EXPECT_EQ(*ex.member("HResult"), Value{int32_t{1000}});
  EXPECT_EQ(*ex.member("ExceptionMethod"), Value{Null{}});
  const ClassInstance* inner = g.classAt(*ex.member("InnerException"));
  ASSERT_TRUE(inner);
  // The inner exception repeats the class of the outer one, so it must share the same layout
  // object, again compared by address.
  EXPECT_EQ(inner->layout, ex.layout);
  EXPECT_EQ(*g.stringAt(*inner->member("Message")), "Inner exception message");
  const ClassInstance* data = g.classAt(*ex.member("Data"));
  ASSERT_TRUE(data);
  const ClassInstance* head = g.classAt(*data->member("head"));
  ASSERT_TRUE(head);
  EXPECT_EQ(*g.stringAt(*head->member("key")), "secret");
  // The value member is declared as Object, so a bool, a string or a nested class may stand there.
  // The next node shows the same freedom for keys: the first is a string, the second an int.
  EXPECT_EQ(*head->member("value"), Value{true});
  const ClassInstance* next = g.classAt(*head->member("next"));
  ASSERT_TRUE(next);
  EXPECT_EQ(*next->member("key"), Value{int32_t{1}});
}

TEST(NrbfReaderRealStreams, TheHandLaidProfileStreams) {
  for (const char* name : {"profile_full.hex", "profile_empty_parts.hex"}) {
    Graph g = read(hexFixture(name));
    // Only the outer type is checked here. The writer tests use the same two fixtures to prove
    // that the whole graph survives, byte for byte.
    EXPECT_EQ(root(g).className().rfind("System.Collections.Generic.Dictionary`2", 0), 0u) << name;
  }
}

// --- Record types built by hand -------------------------------------------------------------------

TEST(NrbfReader, ReadsUntypedClassRecordsWhoseMembersAreRecords) {
  StreamBuilder s;
  // Library 2 has to come before the class, whose record ends with that id. The table of faults
  // has the opposite case, a class naming library 3 that nothing defined.
  s.header(1).u8(12).i32(2).lps("Lib");
  s.u8(3).i32(1).lps("User.Thing").i32(3).lps("a").lps("b").lps("c").i32(2);  // ClassWithMembers
  s.u8(8).u8(8).i32(42);                                                     // a: MemberPrimitiveTyped Int32
  s.string(3, "text");                                                       // b
  s.u8(10);                                                                  // c: null
  // This record sits at the top level and no reference leads to it. Its one member x is again a
  // full record: tag 8, type 1 for Boolean, value 1.
  s.u8(2).i32(4).lps("System.Thing").i32(1).lps("x").u8(8).u8(1).u8(1);      // SystemClassWithMembers
  s.end();
  Graph g = read(s.bytes());
  const ClassInstance& thing = root(g);
  EXPECT_EQ(thing.layout->library, "Lib");
  // No types were declared, so the layout's type list stays empty. Such a graph can be read but
  // not written again, since the writer refuses a layout without member types.
  EXPECT_FALSE(thing.layout->hasMemberTypes());
  EXPECT_EQ(*thing.member("a"), Value{int32_t{42}});
  EXPECT_EQ(*g.stringAt(*thing.member("b")), "text");
  EXPECT_EQ(*thing.member("c"), Value{Null{}});
  // Nothing refers to object 4, so it is fetched by id. get_if gives null both for a null pointer
  // and for an object of another kind, so the next check covers both.
  const ClassInstance* system = std::get_if<ClassInstance>(g.find(4));
  ASSERT_TRUE(system);
  EXPECT_FALSE(system->layout->library);
  EXPECT_EQ(*system->member("x"), Value{true});
}

TEST(NrbfReader, ReadsEveryPrimitiveType) {
  StreamBuilder s;
  // Every element is a tag 8, a type code and the payload, low byte first: Int16 -2 is 0xfffe and
  // so arrives as fe ff. Codes 4 and 17 are left out because the table of faults expects both to
  // be refused.
  s.header(1).u8(16).i32(1).i32(15);  // ArraySingleObject of 15
  s.u8(8).u8(1).u8(1);                                       // Boolean
  s.u8(8).u8(2).u8(200);                                     // Byte
  s.u8(8).u8(3).raw("\xc3\xa9");                             // Char U+00E9
  s.u8(8).u8(5).lps("-79228162514264337593543950335.5");     // Decimal
  s.u8(8).u8(6).i64(0x3ff8000000000000);                     // Double 1.5
  s.u8(8).u8(7).u8(0xfe).u8(0xff);                           // Int16 -2
  s.u8(8).u8(8).i32(-3);                                     // Int32
  s.u8(8).u8(9).i64(-4);                                     // Int64
  s.u8(8).u8(10).u8(0xfb);                                   // SByte -5
  s.u8(8).u8(11).i32(0x40c00000);                            // Single 6
  s.u8(8).u8(12).i64(70000000);                              // TimeSpan 7 s
  s.u8(8).u8(13).i64(static_cast<int64_t>(0xC000000000000008ull));  // DateTime, kind bits 3
  s.u8(8).u8(14).u8(9).u8(0);                                // UInt16
  s.u8(8).u8(15).i32(10);                                    // UInt32
  s.u8(8).u8(16).i64(-1);                                    // UInt64 max
  s.end();
  Graph g = read(s.bytes());
  const ArrayValue* a = g.arrayAt(Ref{1});
  ASSERT_TRUE(a);
  // Order and C++ type both matter, as each entry answers the record at the same place above. For
  // the DateTime, the top two bits of 0xC000000000000008 are the kind, 3, read as Local, and the
  // low 62 bits leave 8 ticks.
  std::vector<Value> expected = {true,
                                 uint8_t{200},
                                 Char{0xe9},
                                 Decimal{"-79228162514264337593543950335.5"},
                                 1.5,
                                 int16_t{-2},
                                 int32_t{-3},
                                 int64_t{-4},
                                 int8_t{-5},
                                 6.0f,
                                 TimeSpan{70000000},
                                 DateTime{8, DateTimeKind::Local},
                                 uint16_t{9},
                                 uint32_t{10},
                                 uint64_t{UINT64_MAX}};
  EXPECT_EQ(a->elements, expected);
}

TEST(NrbfReader, ReadsMultiDimensionalJaggedAndOffsetArrays) {
  StreamBuilder s;
  s.header(1).u8(16).i32(1).i32(4).ref(2).ref(3).ref(4).ref(5);
  // An array record of tag 7 gives id, array type, rank and lengths, then lower bounds for the
  // offset kinds only, then the element type. Int32 elements follow bare, with no tag of their
  // own.
  s.u8(7).i32(2).u8(2).i32(2).i32(2).i32(3).u8(0).u8(8);  // int[2,3]
  for (int i = 1; i <= 6; ++i) s.i32(i);
  // Elements of a jagged array are records, so an inner array can stand inline, as object 6 does,
  // or be a null or a reference.
  s.u8(7).i32(3).u8(1).i32(1).i32(2).u8(7).u8(8);         // int[][] of 2
  s.u8(15).i32(6).i32(1).u8(8).i32(7);                    // inline int[] {7}
  s.u8(10);                                               // null
  s.u8(7).i32(4).u8(3).i32(1).i32(2).i32(5).u8(1);        // string[] with lower bound 5
  s.string(7, "x").ref(7);
  // Lengths are 1 and 2, lower bounds -1 and 10. The product of the lengths gives two slots, which
  // the single run of two nulls below fills exactly.
  s.u8(7).i32(5).u8(5).i32(2).i32(1).i32(2).i32(-1).i32(10).u8(2);  // object[-1.., 10..] 1x2
  s.u8(14).i32(2);                                        // ObjectNullMultiple: 2 nulls
  s.end();
  Graph g = read(s.bytes());
  const ArrayValue* rect = g.arrayAt(Ref{2});
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->arrayType, ArrayType::Rectangular);
  EXPECT_EQ(rect->lengths, (std::vector<int32_t>{2, 3}));
  // Elements are stored flat with the last index moving fastest: row 1, column 2 of a 2 by 3 array
  // is 1 * 3 + 2 = 5, the sixth value read.
  EXPECT_EQ(rect->elements[5], Value{int32_t{6}});
  const ArrayValue* jagged = g.arrayAt(Ref{3});
  ASSERT_TRUE(jagged);
  EXPECT_EQ(jagged->elementType, MemberType::ofPrimitiveArray(PrimitiveType::Int32));
  EXPECT_EQ(g.arrayAt(jagged->elements[0])->elements, std::vector<Value>{int32_t{7}});
  EXPECT_EQ(jagged->elements[1], Value{Null{}});
  const ArrayValue* offset = g.arrayAt(Ref{4});
  ASSERT_TRUE(offset);
  EXPECT_EQ(offset->lowerBounds, std::vector<int32_t>{5});
  EXPECT_EQ(offset->elements[0], offset->elements[1]);  // the second is a reference to the first string
  const ArrayValue* rectOffset = g.arrayAt(Ref{5});
  ASSERT_TRUE(rectOffset);
  EXPECT_EQ(rectOffset->lowerBounds, (std::vector<int32_t>{-1, 10}));
  EXPECT_EQ(rectOffset->elements, std::vector<Value>(2, Null{}));
}

TEST(NrbfReader, ResolvesForwardReferencesAndKeepsCycles) {
  StreamBuilder s;
  s.header(1);
  // Both members are references, one to the node itself and one to object 2, which does not exist
  // yet. References can therefore be checked only once the whole stream has been read.
  s.u8(4).i32(1).lps("Node").i32(2).lps("self").lps("next").u8(2).u8(2).ref(1).ref(2);
  s.u8(1).i32(2).i32(1).ref(1).u8(10);  // defined after the reference to it
  s.end();
  Graph g = read(s.bytes());
  // A cycle stays as a Ref to object 1. Anything that walks a graph by following Refs has to guard
  // against going round forever.
  EXPECT_EQ(*root(g).member("self"), Value{Ref{1}});
  const ClassInstance* next = g.classAt(*root(g).member("next"));
  ASSERT_TRUE(next);
  EXPECT_EQ(*next->member("self"), Value{Ref{1}});
}

TEST(NrbfReader, ReplacesIllFormedUtf8AsDotNetDoes) {
  StreamBuilder s;
  // The literal is split because b is a hex digit, and "\xffb" would be read as one escape. Both
  // the stray 0xff and the cut-off 0xc3 at the end turn into U+FFFD, so four bytes in give eight
  // bytes out.
  s.header(1).string(1, std::string("a\xff" "b\xc3", 4)).end();
  Graph g = read(s.bytes());
  EXPECT_EQ(*g.stringAt(Ref{1}), "a\xef\xbf\xbd" "b\xef\xbf\xbd");
}

// --- Hostile streams ------------------------------------------------------------------------------

// A class record Outer with one Object member holding another one inline, `depth` times.
std::vector<uint8_t> nested(int depth) {
  StreamBuilder s;
  s.header(1).u8(4).i32(1).lps("Outer").i32(1).lps("x").u8(2);
  // Each record reuses the class of object 1 and is the x of the record before it. The ids are
  // negative, -2, -3 and so on, so none repeats.
  for (int i = 2; i <= depth; ++i) s.u8(1).i32(-i).i32(1);
  // One null is enough: it fills x of the innermost object, and each outer one is complete as soon
  // as its single member is. nested(2) is thus Outer 1 holding Outer -2 holding null.
  s.u8(10).end();
  return s.bytes();
}

TEST(NrbfReaderHostile, RejectsEachFaultWithAClearError) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // Text that must occur somewhere in the message, not the whole message. An empty string marks
    // a stream that has to be accepted.
    const char* error;
  };
  // The deduced return type is a value, so the builder is copied out. header() itself returns a
  // reference to the temporary, which would dangle if the lambda passed it on.
  auto stream = [] { return StreamBuilder().header(1); };
  const std::string int32Name = std::string("System.Int32, ") + kMscorlib;
  // Many streams stop right after the faulty field, so the expected text also fixes when a check
  // runs. The 65536 by 65536 array has no elements at all, yet must fail on memory, not as
  // truncated: its 4294967296 slots, a product too large for 32 bits, are judged before an element
  // is read. The length bytes ff ff ff ff 0f decode to 4294967295, above the 31-bit maximum, while
  // 80 01 is 128, a fair length with only three bytes behind it.
  std::vector<Case> cases = {
      {"empty", {}, "empty stream"},
      {"not a header", StreamBuilder().u8(6).i32(1).lps("x").end().bytes(), "it starts with record BinaryObjectString"},
      {"wrong version", StreamBuilder().u8(0).i32(1).i32(-1).i32(2).i32(0).end().bytes(), "format version 2.0"},
      {"unknown record at the top", stream().u8(0x20).bytes(), "unknown type 0x20"},
      {"unknown record as a value", stream().u8(16).i32(1).i32(1).u8(0x13).end().bytes(), "unknown type 0x13"},
      {"method call record", stream().u8(21).bytes(), "MethodCall cannot stand at the top level"},
      {"reference at the top", stream().ref(1).end().bytes(), "MemberReference cannot stand at the top level"},
      {"header twice", stream().header(1).bytes(), "SerializationHeader cannot stand at the top level"},
      {"dangling reference", stream().u8(16).i32(1).i32(1).ref(99).end().bytes(), "reference to object 99"},
      {"missing root", stream().string(2, "x").end().bytes(), "the root object 1 is not in the stream"},
      {"object id twice", stream().string(1, "a").string(1, "b").end().bytes(), "object id 1 defined twice"},
      {"object id zero", StreamBuilder().header(0).string(0, "a").end().bytes(), "object id 0"},
      {"ClassWithId of nothing", stream().u8(1).i32(1).i32(7).end().bytes(), "class metadata 7"},
      {"unknown library", stream().u8(5).i32(1).lps("C").i32(0).i32(3).end().bytes(), "library id 3 is not defined"},
      {"library twice", stream().u8(12).i32(2).lps("L").u8(12).i32(2).lps("M").bytes(), "library id 2 defined twice"},
      {"member named twice", stream().u8(4).i32(1).lps("C").i32(2).lps("a").lps("a").u8(1).u8(1).end().bytes(),
       "declares member a twice"},
      {"negative member count", stream().u8(4).i32(1).lps("C").i32(-1).bytes(), "declares -1 members"},
      {"huge member count", stream().u8(4).i32(1).lps("C").i32(0x7fffffff).bytes(), "declares 2147483647 members"},
      {"member count beyond the stream", stream().u8(4).i32(1).lps("C").i32(60000).bytes(), "truncated stream"},
      {"bad binary type", stream().u8(4).i32(1).lps("C").i32(1).lps("a").u8(9).bytes(), "0x09 is not a binary type"},
      {"bad primitive type", stream().u8(4).i32(1).lps("C").i32(1).lps("a").u8(0).u8(4).bytes(),
       "0x04 is not a primitive type"},
      {"typed null", stream().u8(16).i32(1).i32(1).u8(8).u8(17).end().bytes(), "0x11 is not a primitive type"},
      {"boolean 2", stream().u8(16).i32(1).i32(1).u8(8).u8(1).u8(2).end().bytes(), "Boolean: 0x02"},
      {"bad decimal", stream().u8(16).i32(1).i32(1).u8(8).u8(5).lps("1e5").end().bytes(), "is not a decimal number"},
      {"DateTime past the year 9999", stream().u8(16).i32(1).i32(1).u8(8).u8(13).i64(3'155'378'976'000'000'000).end().bytes(),
       "DateTime: 3155378976000000000 ticks is past 9999-12-31"},
      {"bad char", stream().u8(16).i32(1).i32(1).u8(8).u8(3).u8(0xff).end().bytes(), "Char: 0xff"},
      {"huge primitive array", stream().u8(15).i32(1).i32(0x7fffffff).u8(8).bytes(), "truncated stream"},
      {"negative array length", stream().u8(15).i32(1).i32(-5).u8(8).bytes(), "array length -5"},
      {"huge null run", stream().u8(16).i32(1).i32(0x7fffffff).u8(14).i32(0x7fffffff).end().bytes(),
       "bytes of memory"},
      {"huge rectangular array", stream().u8(7).i32(1).u8(2).i32(2).i32(65536).i32(65536).u8(2).bytes(),
       "bytes of memory"},
      {"rank 0", stream().u8(7).i32(1).u8(2).i32(0).bytes(), "rank 0"},
      {"single array of rank 2", stream().u8(7).i32(1).u8(0).i32(2).bytes(), "rank 2"},
      {"bad array type", stream().u8(7).i32(1).u8(6).bytes(), "0x06 is not an array type"},
      {"null run too long", stream().u8(16).i32(1).i32(2).u8(13).u8(3).end().bytes(), "longer than the array"},
      {"null run of zero", stream().u8(16).i32(1).i32(2).u8(13).u8(0).end().bytes(), "a run of zero nulls"},
      {"null run over a primitive member",
       stream().u8(4).i32(1).lps("C").i32(2).lps("a").lps("b").u8(2).u8(0).u8(8).u8(13).u8(2).bytes(),
       "covers the primitive member b of C"},
      {"string length beyond 31 bits", stream().u8(6).i32(1).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0x0f).bytes(),
       "does not fit 31 bits"},
      {"string beyond the stream", stream().u8(6).i32(1).u8(0x80).u8(0x01).raw("abc").bytes(), "truncated stream"},
      {"no MessageEnd", stream().string(1, "a").bytes(), "truncated stream"},
      {"bytes after MessageEnd", stream().string(1, "a").end().u8(0).bytes(), "1 bytes after MessageEnd"},
      {"deep nesting", nested(200), "nested deeper than 64"},
      {"control character in a name", stream().u8(4).i32(1).lps("A\nB").i32(0).end().bytes(),
       "ClassInfo.Name: a name with the control character 0x0a"},
      {"int32 name as a class", stream().u8(4).i32(1).lps(int32Name).i32(0).end().bytes(), ""},
  };
  for (const Case& c : cases) {
    std::string error;
    auto graph = readNrbf(c.bytes, &error);
    // Searching for an empty string succeeds in any message, so these cases need a branch of their
    // own that asks for a graph.
    if (std::string(c.error).empty()) {
      // A class may carry any name; nothing is created from it.
      EXPECT_TRUE(graph) << c.name << ": " << error;
      continue;
    }
    EXPECT_FALSE(graph) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << " gave: " << error;
  }
}

TEST(NrbfReaderHostile, HonoursTheLimitsItIsGiven) {
  StreamBuilder big;
  // Four objects, the array and its three strings, in 48 bytes. The stream itself is well formed,
  // so each failure below comes from the limit alone.
  big.header(1).u8(16).i32(1).i32(3).string(2, "a").string(3, "b").string(4, "c").end();
  ReaderLimits few;
  few.maxObjects = 3;
  EXPECT_NE(readError(big.bytes(), few).find("more than 3 objects"), std::string::npos);
  ReaderLimits small;
  small.maxInputBytes = 10;
  EXPECT_NE(readError(big.bytes(), small).find("longer than the limit of 10"), std::string::npos);
  ReaderLimits shallow;
  shallow.maxDepth = 3;
  // The error pointer may be null when the caller does not want the text. Two levels fit within a
  // depth of 3, four do not.
  EXPECT_TRUE(readNrbf(nested(2), nullptr, shallow));
  EXPECT_NE(readError(nested(4), shallow).find("nested deeper than 3"), std::string::npos);
  ReaderLimits names;
  names.maxNameBytes = 4;
  EXPECT_NE(readError(StreamBuilder().header(1).u8(4).i32(1).lps("Longer").i32(0).end().bytes(), names)
                .find("a name of 6 bytes, more than the limit of 4"),
            std::string::npos);
  ReaderLimits members;
  members.maxMembers = 1;
  // The stream ends straight after the count of 2, so this message can appear only if the limit is
  // checked before the first member name is read.
  EXPECT_NE(readError(StreamBuilder().header(1).u8(4).i32(1).lps("C").i32(2).bytes(), members).find("declares 2 members"),
            std::string::npos);
}

TEST(NrbfReaderHostile, EveryTruncationOfAValidStreamIsAnError) {
  std::vector<std::vector<uint8_t>> streams = {hexFixture("profile_full.hex"), base64FixtureBytes("exception.b64"),
                                               base64FixtureBytes("linkedlist_point.b64"),
                                               base64FixtureBytes("arraylist_capacity7.b64")};
  for (const auto& full : streams) {
    // Proves that the full stream is good, so that each failure in the loop is due to the cut and
    // nothing else.
    ASSERT_TRUE(readNrbf(full));
    // n stays below the full size, so at least the final MessageEnd byte is missing from each
    // prefix. That is why even the longest one counts as truncated.
    for (size_t n = 0; n < full.size(); ++n) {
      std::vector<uint8_t> prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
      std::string error;
      // The assertion ends the test at the first prefix that is accepted, as thousands of further
      // reports would add nothing.
      ASSERT_FALSE(readNrbf(prefix, &error)) << "prefix of " << n << " bytes";
      EXPECT_NE(error.find(n == 0 ? "empty stream" : "truncated stream"), std::string::npos)
          << "prefix of " << n << " bytes: " << error;
    }
  }
}

TEST(NrbfReaderHostile, SurvivesEveryByteOfAValidStreamBeingChanged) {
  struct Stream {
    std::vector<uint8_t> bytes;
    // Each of these replaces each byte of the stream in turn, so the number of reads is the stream
    // length times the size of this list. Keep the list short for long streams.
    std::vector<uint8_t> values;
  };
  // 0x0b is the MessageEnd tag, and 0x80, 0xfe and 0xff have the high bit that makes a string
  // length run on into the next byte.
  const std::vector<uint8_t> many = {0x00, 0x01, 0x07, 0x0b, 0x7f, 0x80, 0xfe, 0xff};
  // The fuzz target goes much further; this keeps a quick, fixed sweep in every build.
  const Stream streams[] = {{base64FixtureBytes("linkedlist_point.b64"), many},
                            {base64FixtureBytes("exception.b64"), {0x00, 0xff}},
                            {hexFixture("profile_full.hex"), {0xff}}};
  for (const Stream& s : streams) {
    for (size_t i = 0; i < s.bytes.size(); ++i) {
      for (uint8_t v : s.values) {
        // A fresh copy per value keeps the damage to a single byte, so a failure can be traced to
        // index i.
        std::vector<uint8_t> changed = s.bytes;
        changed[i] = v;
        std::string error;
        auto graph = readNrbf(changed, &error);
        // Either result is fine, since a changed letter in a string still leaves a valid stream,
        // and v may equal the byte already there. What fails is a refusal without a message, or a
        // crash or exception on the way.
        EXPECT_TRUE(graph || !error.empty()) << "byte " << i;
      }
    }
  }
}

}  // namespace
}  // namespace Wux::nrbf
