// A plain model of an MS-NRBF object graph (the .NET BinaryFormatter format): class instances by
// name with their members, arrays, strings and primitive values, linked by object id. The reader
// builds it from a stream without creating any type the stream names; the writer lays it out again.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "game/state/date_time.h"

namespace Wux::nrbf {

/// RecordTypeEnumeration: the first byte of every record.
enum class RecordType : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
  MethodCall = 21,
  MethodReturn = 22,
};

/// BinaryTypeEnumeration: how a member or array element is typed.
enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

/// PrimitiveTypeEnumeration (4 is unused by the format).
enum class PrimitiveType : uint8_t {
  None = 0,
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

/// BinaryArrayTypeEnumeration.
enum class ArrayType : uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

/// The name of a primitive type as .NET spells it ("Int32", "DateTime", ...).
inline const char* primitiveTypeName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean: return "Boolean";
    case PrimitiveType::Byte: return "Byte";
    case PrimitiveType::Char: return "Char";
    case PrimitiveType::Decimal: return "Decimal";
    case PrimitiveType::Double: return "Double";
    case PrimitiveType::Int16: return "Int16";
    case PrimitiveType::Int32: return "Int32";
    case PrimitiveType::Int64: return "Int64";
    case PrimitiveType::SByte: return "SByte";
    case PrimitiveType::Single: return "Single";
    case PrimitiveType::TimeSpan: return "TimeSpan";
    case PrimitiveType::DateTime: return "DateTime";
    case PrimitiveType::UInt16: return "UInt16";
    case PrimitiveType::UInt32: return "UInt32";
    case PrimitiveType::UInt64: return "UInt64";
    case PrimitiveType::Null: return "Null";
    case PrimitiveType::String: return "String";
    case PrimitiveType::None: break;
  }
  return "None";
}

/// True for the primitive types a value can have (not None, Null, String or the unused 4).
inline bool isValuePrimitive(PrimitiveType type) {
  auto t = static_cast<uint8_t>(type);
  return t >= 1 && t <= 16 && t != 4;
}

/// A System.Decimal, kept as its exact invariant-culture text ("-12.50").
struct Decimal {
  std::string text;
  friend bool operator==(const Decimal&, const Decimal&) = default;
};
/// A System.TimeSpan in 100-ns ticks.
struct TimeSpan {
  int64_t ticks = 0;
  friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
};
/// A System.Char: one UTF-16 code unit (the format stores it as UTF-8).
struct Char {
  char16_t unit = 0;
  friend bool operator==(const Char&, const Char&) = default;
};
/// A link to another object of the graph by its object id.
struct Ref {
  int32_t id = 0;
  friend bool operator==(const Ref&, const Ref&) = default;
};
struct Null {
  friend bool operator==(const Null&, const Null&) = default;
};

/// The value of a member or array element: null, a primitive, or a link to an object.
using Value = std::variant<Null, bool, uint8_t, int8_t, Char, int16_t, uint16_t, int32_t, uint32_t, int64_t,
                           uint64_t, float, double, Decimal, TimeSpan, DateTime, Ref>;

/// The primitive type of a primitive value; None for Null and Ref.
inline PrimitiveType primitiveTypeOf(const Value& value) {
  // Indexed by the alternatives of Value, in order.
  static constexpr PrimitiveType kTypes[] = {
      PrimitiveType::None,    PrimitiveType::Boolean, PrimitiveType::Byte,    PrimitiveType::SByte,
      PrimitiveType::Char,    PrimitiveType::Int16,   PrimitiveType::UInt16,  PrimitiveType::Int32,
      PrimitiveType::UInt32,  PrimitiveType::Int64,   PrimitiveType::UInt64,  PrimitiveType::Single,
      PrimitiveType::Double,  PrimitiveType::Decimal, PrimitiveType::TimeSpan, PrimitiveType::DateTime,
      PrimitiveType::None};
  static_assert(std::size(kTypes) == std::variant_size_v<Value>);
  return kTypes[value.index()];
}

/// The declared type of a member or of an array's elements, as MemberTypeInfo records it.
struct MemberType {
  BinaryType binaryType = BinaryType::Object;
  /// For Primitive and PrimitiveArray.
  PrimitiveType primitive = PrimitiveType::None;
  /// For SystemClass and Class: the full type name.
  std::string className;
  /// For Class: the library (assembly) name.
  std::optional<std::string> library;

  static MemberType ofPrimitive(PrimitiveType p) { return {BinaryType::Primitive, p, {}, {}}; }
  static MemberType ofString() { return {BinaryType::String, PrimitiveType::None, {}, {}}; }
  static MemberType ofObject() { return {BinaryType::Object, PrimitiveType::None, {}, {}}; }
  static MemberType ofSystemClass(std::string name) { return {BinaryType::SystemClass, PrimitiveType::None, std::move(name), {}}; }
  static MemberType ofClass(std::string name, std::string lib) {
    return {BinaryType::Class, PrimitiveType::None, std::move(name), std::move(lib)};
  }
  static MemberType ofObjectArray() { return {BinaryType::ObjectArray, PrimitiveType::None, {}, {}}; }
  static MemberType ofStringArray() { return {BinaryType::StringArray, PrimitiveType::None, {}, {}}; }
  static MemberType ofPrimitiveArray(PrimitiveType p) { return {BinaryType::PrimitiveArray, p, {}, {}}; }

  friend bool operator==(const MemberType&, const MemberType&) = default;
};

/// The metadata of a class record, shared by every instance written with ClassWithId.
struct ClassLayout {
  std::string name;
  /// The library (assembly) name; none for a class of the system library (mscorlib).
  std::optional<std::string> library;
  std::vector<std::string> memberNames;
  /// One per member; empty when the record carried no member types (ClassWithMembers).
  std::vector<MemberType> memberTypes;

  bool hasMemberTypes() const { return memberTypes.size() == memberNames.size(); }
  /// Index of the member called `member`, or none.
  std::optional<size_t> indexOf(std::string_view member) const {
    for (size_t i = 0; i < memberNames.size(); ++i)
      if (memberNames[i] == member) return i;
    return std::nullopt;
  }
};

/// One class (or struct) instance.
struct ClassInstance {
  std::shared_ptr<const ClassLayout> layout;
  /// One per member of the layout, in its order.
  std::vector<Value> values;
  /// A struct written inside its container; the stream gives such records negative ids.
  bool valueType = false;

  const std::string& className() const { return layout->name; }
  /// The value of the member called `name`, or none.
  const Value* member(std::string_view name) const {
    auto i = layout->indexOf(name);
    return i && *i < values.size() ? &values[*i] : nullptr;
  }
};

/// An array of any rank; elements in row-major order.
struct ArrayValue {
  ArrayType arrayType = ArrayType::Single;
  /// Length of each dimension (one entry for single and jagged arrays).
  std::vector<int32_t> lengths;
  /// Lower bound of each dimension; empty when all are zero.
  std::vector<int32_t> lowerBounds;
  MemberType elementType;
  std::vector<Value> elements;
};

/// A class instance, an array or a string.
using Object = std::variant<ClassInstance, ArrayValue, std::string>;

/// The objects of one stream by id, and the id of the root object.
struct Graph {
  int32_t rootId = 0;
  std::unordered_map<int32_t, Object> objects;

  const Object* find(int32_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
  }
  /// The object a value links to, or none (null, a primitive, or a missing id).
  const Object* deref(const Value& value) const {
    const Ref* ref = std::get_if<Ref>(&value);
    return ref ? find(ref->id) : nullptr;
  }
  const ClassInstance* classAt(const Value& value) const {
    const Object* o = deref(value);
    return o ? std::get_if<ClassInstance>(o) : nullptr;
  }
  const ArrayValue* arrayAt(const Value& value) const {
    const Object* o = deref(value);
    return o ? std::get_if<ArrayValue>(o) : nullptr;
  }
  const std::string* stringAt(const Value& value) const {
    const Object* o = deref(value);
    return o ? std::get_if<std::string>(o) : nullptr;
  }
};

}  // namespace Wux::nrbf
