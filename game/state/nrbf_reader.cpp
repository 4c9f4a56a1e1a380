#include "game/state/nrbf_reader.h"

#include <cstring>
#include <new>
#include <unordered_set>
#include <utility>

namespace Wux::nrbf {
namespace {

// Thrown inside the reader only; readNrbf turns it into its error line.
struct ParseError {
  std::string text;
};

std::string hexByte(uint8_t b) {
  constexpr char kHex[] = "0123456789abcdef";
  return {'0', 'x', kHex[b >> 4], kHex[b & 15]};
}

const char* recordName(uint8_t type) {
  switch (static_cast<RecordType>(type)) {
    case RecordType::SerializedStreamHeader: return "SerializationHeader";
    case RecordType::ClassWithId: return "ClassWithId";
    case RecordType::SystemClassWithMembers: return "SystemClassWithMembers";
    case RecordType::ClassWithMembers: return "ClassWithMembers";
    case RecordType::SystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
    case RecordType::ClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
    case RecordType::BinaryObjectString: return "BinaryObjectString";
    case RecordType::BinaryArray: return "BinaryArray";
    case RecordType::MemberPrimitiveTyped: return "MemberPrimitiveTyped";
    case RecordType::MemberReference: return "MemberReference";
    case RecordType::ObjectNull: return "ObjectNull";
    case RecordType::MessageEnd: return "MessageEnd";
    case RecordType::BinaryLibrary: return "BinaryLibrary";
    case RecordType::ObjectNullMultiple256: return "ObjectNullMultiple256";
    case RecordType::ObjectNullMultiple: return "ObjectNullMultiple";
    case RecordType::ArraySinglePrimitive: return "ArraySinglePrimitive";
    case RecordType::ArraySingleObject: return "ArraySingleObject";
    case RecordType::ArraySingleString: return "ArraySingleString";
    case RecordType::MethodCall: return "MethodCall";
    case RecordType::MethodReturn: return "MethodReturn";
  }
  return nullptr;
}

// Length of the well-formed UTF-8 sequence at the start of `in`, or 0 when it is ill-formed.
size_t utf8SequenceLength(std::string_view in) {
  auto c = static_cast<uint8_t>(in[0]);
  if (c < 0x80) return 1;
  size_t len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
  if (len == 0 || len > in.size()) return 0;
  uint32_t cp = c & (0x7f >> len);
  for (size_t k = 1; k < len; ++k) {
    auto b = static_cast<uint8_t>(in[k]);
    if ((b & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3f);
  }
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  bool ok = cp >= kMin[len] && cp <= 0x10ffff && (cp < 0xd800 || cp > 0xdfff);
  return ok ? len : 0;
}

// `in` with each ill-formed UTF-8 sequence replaced by U+FFFD, as .NET's decoder does, so the
// graph only ever holds valid UTF-8.
std::string validUtf8(std::string_view in) {
  std::string out;
  size_t done = 0;  // bytes of `in` already in `out`
  size_t i = 0;
  while (i < in.size()) {
    if (static_cast<uint8_t>(in[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t len = utf8SequenceLength(in.substr(i));
    if (len > 0) {
      i += len;
      continue;
    }
    out.append(in.substr(done, i - done));
    out.append("\xef\xbf\xbd");
    done = ++i;
  }
  if (done == 0) return std::string(in);
  out.append(in.substr(done));
  return out;
}

class Reader {
 public:
  Reader(std::span<const uint8_t> bytes, const ReaderLimits& limits) : data_(bytes), limits_(limits) {}

  Graph run() {
    if (data_.size() > limits_.maxInputBytes)
      fail("stream of " + std::to_string(data_.size()) + " bytes is longer than the limit of " +
           std::to_string(limits_.maxInputBytes));
    if (data_.empty()) fail("empty stream");
    readHeader();
    while (true) {
      size_t at = pos_;
      uint8_t type = u8("record type");
      if (type == static_cast<uint8_t>(RecordType::MessageEnd)) break;
      if (type == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
        readLibrary();
        continue;
      }
      if (!definesObject(type)) failAt(at, "record " + describeRecord(type) + " cannot stand at the top level");
      readObjectRecord(type, at);
    }
    if (pos_ != data_.size())
      fail(std::to_string(data_.size() - pos_) + " bytes after MessageEnd");
    if (!graph_.find(graph_.rootId))
      fail("the root object " + std::to_string(graph_.rootId) + " is not in the stream");
    for (const auto& [id, offset] : refs_)
      if (!graph_.find(id)) failAt(offset, "reference to object " + std::to_string(id) + ", which the stream does not define");
    return std::move(graph_);
  }

 private:
  // One value read where a record stands for a member or array element. A run of nulls stands for
  // `nulls` consecutive slots.
  struct Item {
    Value value;
    uint32_t nulls = 0;
  };

  [[noreturn]] void fail(const std::string& text) const { throw ParseError{text}; }
  [[noreturn]] void failAt(size_t offset, const std::string& text) const {
    throw ParseError{text + " (at offset " + std::to_string(offset) + ")"};
  }

  static std::string describeRecord(uint8_t type) {
    const char* name = recordName(type);
    return name ? std::string(name) : "of unknown type " + hexByte(type);
  }

  static bool definesObject(uint8_t type) {
    switch (static_cast<RecordType>(type)) {
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes:
      case RecordType::BinaryObjectString:
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString:
        return true;
      default:
        return false;
    }
  }

  // --- Bytes ---------------------------------------------------------------------------------

  void need(size_t n, const char* what) const {
    if (data_.size() - pos_ < n)
      fail("truncated stream: " + std::string(what) + " at offset " + std::to_string(pos_) + " needs " +
           std::to_string(n) + " bytes, " + std::to_string(data_.size() - pos_) + " left");
  }
  uint8_t u8(const char* what) {
    need(1, what);
    return data_[pos_++];
  }
  uint64_t uintLE(size_t n, const char* what) {
    need(n, what);
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t{data_[pos_ + i]} << (8 * i);
    pos_ += n;
    return v;
  }
  int32_t i32(const char* what) { return static_cast<int32_t>(static_cast<uint32_t>(uintLE(4, what))); }

  // LengthPrefixedString: a 7-bit encoded byte count (one to five bytes), then UTF-8.
  std::string lps(const char* what) {
    size_t at = pos_;
    uint32_t length = 0;
    for (int i = 0;; ++i) {
      uint8_t b = u8(what);
      if (i == 4 && (b & 0xf8) != 0) failAt(at, std::string(what) + ": string length does not fit 31 bits");
      length |= uint32_t{b & 0x7fu} << (7 * i);
      if ((b & 0x80) == 0) break;
    }
    need(length, what);
    charge(length);
    std::string_view raw(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    return validUtf8(raw);
  }

  // A class, member or library name: bounded, without control characters.
  std::string name(const char* what) {
    size_t at = pos_;
    std::string text = lps(what);
    if (text.size() > limits_.maxNameBytes)
      failAt(at, std::string(what) + ": a name of " + std::to_string(text.size()) + " bytes, more than the limit of " +
                     std::to_string(limits_.maxNameBytes));
    for (char c : text)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        failAt(at, std::string(what) + ": a name with the control character " + hexByte(static_cast<uint8_t>(c)));
    return text;
  }

  void charge(size_t bytes) {
    graphBytes_ += bytes;
    if (graphBytes_ > limits_.maxGraphBytes)
      fail("the stream needs more than the limit of " + std::to_string(limits_.maxGraphBytes) +
           " bytes of memory (at offset " + std::to_string(pos_) + ")");
  }
  // Charges `count` items of `size` bytes without overflowing.
  void chargeItems(uint64_t count, size_t size) {
    if (count > (limits_.maxGraphBytes + size) / size) charge(limits_.maxGraphBytes + 1);
    charge(static_cast<size_t>(count) * size);
  }

  // --- Primitives ----------------------------------------------------------------------------

  PrimitiveType primitiveType(const char* what) {
    size_t at = pos_;
    uint8_t t = u8(what);
    auto p = static_cast<PrimitiveType>(t);
    if (!isValuePrimitive(p)) failAt(at, std::string(what) + ": " + hexByte(t) + " is not a primitive type");
    return p;
  }

  // One UTF-8 encoded System.Char.
  Char readChar() {
    size_t at = pos_;
    uint8_t c = u8("Char");
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : 0;
    if (len == 0) failAt(at, "Char: " + hexByte(c) + " does not start a UTF-8 character of one UTF-16 unit");
    uint32_t cp = len == 1 ? c : c & (0x7f >> len);
    for (size_t k = 1; k < len; ++k) {
      uint8_t b = u8("Char");
      if ((b & 0xc0) != 0x80) failAt(at, "Char: ill-formed UTF-8");
      cp = (cp << 6) | (b & 0x3f);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))))
      failAt(at, "Char: ill-formed UTF-8");
    return Char{static_cast<char16_t>(cp)};
  }

  Decimal readDecimal() {
    size_t at = pos_;
    std::string text = lps("Decimal");
    // The format writes the invariant-culture text: an optional sign, digits, an optional point.
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    size_t digits = 0, point = 0;
    bool ok = text.size() <= 64;
    for (size_t k = i; ok && k < text.size(); ++k) {
      if (text[k] >= '0' && text[k] <= '9') {
        ++digits;
      } else if (text[k] == '.' && point == 0 && k > i && k + 1 < text.size()) {
        point = 1;
      } else {
        ok = false;
      }
    }
    if (!ok || digits == 0) failAt(at, "Decimal: \"" + text.substr(0, 64) + "\" is not a decimal number");
    return Decimal{std::move(text)};
  }

  Value primitive(PrimitiveType type) {
    switch (type) {
      case PrimitiveType::Boolean: {
        size_t at = pos_;
        uint8_t b = u8("Boolean");
        if (b > 1) failAt(at, "Boolean: " + hexByte(b) + " is neither 0 nor 1");
        return b == 1;
      }
      case PrimitiveType::Byte: return u8("Byte");
      case PrimitiveType::SByte: return static_cast<int8_t>(u8("SByte"));
      case PrimitiveType::Char: return readChar();
      case PrimitiveType::Decimal: return readDecimal();
      case PrimitiveType::Int16: return static_cast<int16_t>(uintLE(2, "Int16"));
      case PrimitiveType::UInt16: return static_cast<uint16_t>(uintLE(2, "UInt16"));
      case PrimitiveType::Int32: return static_cast<int32_t>(static_cast<uint32_t>(uintLE(4, "Int32")));
      case PrimitiveType::UInt32: return static_cast<uint32_t>(uintLE(4, "UInt32"));
      case PrimitiveType::Int64: return static_cast<int64_t>(uintLE(8, "Int64"));
      case PrimitiveType::UInt64: return uintLE(8, "UInt64");
      case PrimitiveType::Single: {
        auto bits = static_cast<uint32_t>(uintLE(4, "Single"));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
      }
      case PrimitiveType::Double: {
        uint64_t bits = uintLE(8, "Double");
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
      }
      case PrimitiveType::TimeSpan: return TimeSpan{static_cast<int64_t>(uintLE(8, "TimeSpan"))};
      case PrimitiveType::DateTime: {
        size_t at = pos_;
        DateTime t = DateTime::fromBinaryRaw(uintLE(8, "DateTime"));
        // .NET's DateTime.FromBinaryRaw refuses these too.
        if (t.ticks > DateTime::kMaxTicks)
          failAt(at, "DateTime: " + std::to_string(t.ticks) + " ticks is past 9999-12-31");
        return t;
      }
      default: break;
    }
    fail("internal: no primitive of type " + std::string(primitiveTypeName(type)));
  }

  // --- Records -------------------------------------------------------------------------------

  void readHeader() {
    size_t at = pos_;
    uint8_t type = u8("record type");
    if (type != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
      failAt(at, "not an MS-NRBF stream: it starts with record " + describeRecord(type) +
                     ", not SerializationHeader");
    graph_.rootId = i32("SerializationHeader.RootId");
    i32("SerializationHeader.HeaderId");
    int32_t major = i32("SerializationHeader.MajorVersion");
    int32_t minor = i32("SerializationHeader.MinorVersion");
    if (major != 1 || minor != 0)
      failAt(at, "format version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
  }

  void readLibrary() {
    size_t at = pos_ - 1;
    int32_t id = i32("BinaryLibrary.LibraryId");
    std::string libraryName = name("BinaryLibrary.LibraryName");
    if (!libraries_.emplace(id, std::move(libraryName)).second)
      failAt(at, "library id " + std::to_string(id) + " defined twice");
  }

  const std::string& library(int32_t id, size_t at) const {
    auto it = libraries_.find(id);
    if (it == libraries_.end())
      failAt(at, "library id " + std::to_string(id) + " is not defined by an earlier BinaryLibrary record");
    return it->second;
  }

  // Reads a record that defines an object (its type byte already read at `at`) and stores the
  // object; gives its id.
  int32_t readObjectRecord(uint8_t type, size_t at) {
    if (++depth_ > limits_.maxDepth) failAt(at, "records nested deeper than " + std::to_string(limits_.maxDepth));
    int32_t id = 0;
    switch (static_cast<RecordType>(type)) {
      case RecordType::ClassWithId: id = readClassWithId(at); break;
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes: id = readClass(static_cast<RecordType>(type), at); break;
      case RecordType::BinaryObjectString: {
        id = i32("BinaryObjectString.ObjectId");
        define(id, at, lps("BinaryObjectString.Value"));
        break;
      }
      case RecordType::BinaryArray: id = readBinaryArray(at); break;
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: id = readSingleArray(static_cast<RecordType>(type), at); break;
      default: failAt(at, "internal: record " + describeRecord(type) + " defines no object");
    }
    --depth_;
    return id;
  }

  Object& define(int32_t id, size_t at, Object object) {
    if (id == 0) failAt(at, "object id 0 is not allowed");
    if (graph_.objects.size() >= limits_.maxObjects)
      failAt(at, "more than " + std::to_string(limits_.maxObjects) + " objects");
    charge(sizeof(Object) + 32);
    auto [it, added] = graph_.objects.emplace(id, std::move(object));
    if (!added) failAt(at, "object id " + std::to_string(id) + " defined twice");
    return it->second;
  }

  // The members of a class record, then its values.
  int32_t readClass(RecordType type, size_t at) {
    auto layout = std::make_shared<ClassLayout>();
    int32_t id = i32("ClassInfo.ObjectId");
    layout->name = name("ClassInfo.Name");
    int32_t count = i32("ClassInfo.MemberCount");
    if (count < 0 || static_cast<size_t>(count) > limits_.maxMembers)
      failAt(at, "class " + layout->name + " declares " + std::to_string(count) + " members");
    // Each member name takes at least one byte, each type another: a count beyond the rest of the
    // stream is a lie and must not size an allocation.
    need(static_cast<size_t>(count), "ClassInfo.MemberNames");
    chargeItems(static_cast<uint64_t>(count), sizeof(std::string) + sizeof(MemberType) + sizeof(Value));
    layout->memberNames.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) layout->memberNames.push_back(name("ClassInfo.MemberNames"));
    checkUniqueNames(*layout, at);

    bool typed = type == RecordType::SystemClassWithMembersAndTypes || type == RecordType::ClassWithMembersAndTypes;
    if (typed) readMemberTypes(*layout, at);
    if (type == RecordType::ClassWithMembers || type == RecordType::ClassWithMembersAndTypes)
      layout->library = library(i32("LibraryId"), at);

    std::shared_ptr<const ClassLayout> shared = layout;
    if (!layouts_.emplace(id, shared).second)
      failAt(at, "object id " + std::to_string(id) + " defined twice");
    readInstance(id, std::move(shared), at);
    return id;
  }

  int32_t readClassWithId(size_t at) {
    int32_t id = i32("ClassWithId.ObjectId");
    int32_t metadata = i32("ClassWithId.MetadataId");
    auto it = layouts_.find(metadata);
    if (it == layouts_.end())
      failAt(at, "ClassWithId refers to class metadata " + std::to_string(metadata) +
                     ", which no earlier class record defines");
    readInstance(id, it->second, at);
    return id;
  }

  void checkUniqueNames(const ClassLayout& layout, size_t at) const {
    std::unordered_set<std::string_view> seen;
    for (const auto& name : layout.memberNames)
      if (!seen.insert(name).second) failAt(at, "class " + layout.name + " declares member " + name + " twice");
  }

  void readMemberTypes(ClassLayout& layout, size_t at) {
    size_t count = layout.memberNames.size();
    need(count, "MemberTypeInfo.BinaryTypeEnums");
    layout.memberTypes.resize(count);
    for (auto& t : layout.memberTypes) t.binaryType = binaryType("MemberTypeInfo.BinaryTypeEnums");
    for (auto& t : layout.memberTypes) readAdditionalInfo(t, at);
  }

  BinaryType binaryType(const char* what) {
    size_t at = pos_;
    uint8_t b = u8(what);
    if (b > static_cast<uint8_t>(BinaryType::PrimitiveArray))
      failAt(at, std::string(what) + ": " + hexByte(b) + " is not a binary type");
    return static_cast<BinaryType>(b);
  }

  void readAdditionalInfo(MemberType& t, size_t at) {
    switch (t.binaryType) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: t.primitive = primitiveType("AdditionalInfo"); break;
      case BinaryType::SystemClass: t.className = name("AdditionalInfo.ClassName"); break;
      case BinaryType::Class:
        t.className = name("ClassTypeInfo.TypeName");
        t.library = library(i32("ClassTypeInfo.LibraryId"), at);
        break;
      default: break;
    }
  }

  void readInstance(int32_t id, std::shared_ptr<const ClassLayout> layout, size_t at) {
    ClassInstance instance;
    instance.valueType = id < 0;
    instance.values.reserve(layout->memberNames.size());
    uint32_t nulls = 0;
    for (size_t i = 0; i < layout->memberNames.size(); ++i) {
      const MemberType* type = layout->hasMemberTypes() ? &layout->memberTypes[i] : nullptr;
      instance.values.push_back(readSlot(type, nulls, at, layout.get(), i));
    }
    if (nulls > 0) failAt(at, "a run of nulls in class " + layout->name + " is longer than its members");
    instance.layout = std::move(layout);
    define(id, at, std::move(instance));
  }

  // One member or element of declared type `type` (none: untyped, read as a record). `nulls`
  // carries what is left of a run of nulls across slots. `owner` and `index` name the member for
  // an error; no owner means an array element.
  Value readSlot(const MemberType* type, uint32_t& nulls, size_t at, const ClassLayout* owner = nullptr,
                 size_t index = 0) {
    if (type && type->binaryType == BinaryType::Primitive) {
      if (nulls > 0)
        failAt(at, "a run of nulls covers the primitive " +
                       (owner ? "member " + owner->memberNames[index] + " of " + owner->name : std::string("elements")));
      return primitive(type->primitive);
    }
    if (nulls > 0) {
      --nulls;
      return Null{};
    }
    Item item = readItem();
    if (item.nulls > 0) nulls = item.nulls - 1;
    return std::move(item.value);
  }

  // A record standing for a value: libraries may come first; a null run counts its slots.
  Item readItem() {
    while (true) {
      size_t at = pos_;
      uint8_t type = u8("record type");
      switch (static_cast<RecordType>(type)) {
        case RecordType::BinaryLibrary: readLibrary(); continue;
        case RecordType::MemberPrimitiveTyped: return {primitive(primitiveType("MemberPrimitiveTyped.PrimitiveTypeEnum"))};
        case RecordType::MemberReference: {
          int32_t id = i32("MemberReference.IdRef");
          charge(sizeof(refs_[0]));
          refs_.emplace_back(id, at);
          return {Ref{id}};
        }
        case RecordType::ObjectNull: return {Null{}, 1};
        case RecordType::ObjectNullMultiple256: {
          uint8_t n = u8("ObjectNullMultiple256.NullCount");
          if (n == 0) failAt(at, "a run of zero nulls");
          return {Null{}, n};
        }
        case RecordType::ObjectNullMultiple: {
          int32_t n = i32("ObjectNullMultiple.NullCount");
          if (n <= 0) failAt(at, "a run of " + std::to_string(n) + " nulls");
          return {Null{}, static_cast<uint32_t>(n)};
        }
        default: break;
      }
      if (!definesObject(type)) failAt(at, "record " + describeRecord(type) + " cannot stand for a value");
      return {Ref{readObjectRecord(type, at)}};
    }
  }

  void readElements(ArrayValue& array, uint64_t count, size_t at) {
    const MemberType& type = array.elementType;
    if (type.binaryType == BinaryType::Primitive) need(static_cast<size_t>(count), "array elements");
    chargeItems(count, sizeof(Value));
    array.elements.reserve(static_cast<size_t>(count));
    uint32_t nulls = 0;
    for (uint64_t i = 0; i < count; ++i) {
      if (nulls > 0 && type.binaryType != BinaryType::Primitive) {
        // A long run of nulls fills its slots at once.
        uint64_t n = std::min<uint64_t>(nulls, count - i);
        array.elements.insert(array.elements.end(), static_cast<size_t>(n), Value{Null{}});
        nulls -= static_cast<uint32_t>(n);
        i += n - 1;
        continue;
      }
      array.elements.push_back(readSlot(&type, nulls, at));
    }
    if (nulls > 0) failAt(at, "a run of nulls is longer than the array");
  }

  int32_t readSingleArray(RecordType type, size_t at) {
    int32_t id = i32("ArrayInfo.ObjectId");
    int32_t length = i32("ArrayInfo.Length");
    if (length < 0) failAt(at, "array length " + std::to_string(length));
    ArrayValue array;
    array.lengths = {length};
    if (type == RecordType::ArraySinglePrimitive) {
      PrimitiveType p = primitiveType("ArraySinglePrimitive.PrimitiveTypeEnum");
      array.elementType = MemberType::ofPrimitive(p);
    } else {
      array.elementType = type == RecordType::ArraySingleString ? MemberType::ofString() : MemberType::ofObject();
    }
    readElements(array, static_cast<uint64_t>(length), at);
    define(id, at, std::move(array));
    return id;
  }

  int32_t readBinaryArray(size_t at) {
    int32_t id = i32("BinaryArray.ObjectId");
    size_t typeAt = pos_;
    uint8_t shape = u8("BinaryArray.BinaryArrayTypeEnum");
    if (shape > static_cast<uint8_t>(ArrayType::RectangularOffset))
      failAt(typeAt, "BinaryArray: " + hexByte(shape) + " is not an array type");
    ArrayValue array;
    array.arrayType = static_cast<ArrayType>(shape);
    int32_t rank = i32("BinaryArray.Rank");
    bool rectangular = array.arrayType == ArrayType::Rectangular || array.arrayType == ArrayType::RectangularOffset;
    if (rank < 1 || rank > 32 || (!rectangular && rank != 1))
      failAt(at, "BinaryArray: rank " + std::to_string(rank) + " for this array type");
    uint64_t count = 1;
    for (int32_t i = 0; i < rank; ++i) {
      int32_t length = i32("BinaryArray.Lengths");
      if (length < 0) failAt(at, "BinaryArray: length " + std::to_string(length));
      array.lengths.push_back(length);
      count *= static_cast<uint64_t>(length);
      // Once past the memory limit the product can only be refused, so it never overflows.
      if (count > limits_.maxGraphBytes) chargeItems(count, sizeof(Value));
    }
    bool offset = array.arrayType == ArrayType::SingleOffset || array.arrayType == ArrayType::JaggedOffset ||
                  array.arrayType == ArrayType::RectangularOffset;
    if (offset)
      for (int32_t i = 0; i < rank; ++i) array.lowerBounds.push_back(i32("BinaryArray.LowerBounds"));
    array.elementType.binaryType = binaryType("BinaryArray.TypeEnum");
    readAdditionalInfo(array.elementType, at);
    readElements(array, count, at);
    define(id, at, std::move(array));
    return id;
  }

  std::span<const uint8_t> data_;
  ReaderLimits limits_;
  size_t pos_ = 0;
  size_t depth_ = 0;
  size_t graphBytes_ = 0;
  Graph graph_;
  std::unordered_map<int32_t, std::string> libraries_;
  std::unordered_map<int32_t, std::shared_ptr<const ClassLayout>> layouts_;
  // Every reference and where it was read, checked once the whole stream is known.
  std::vector<std::pair<int32_t, size_t>> refs_;
};

}  // namespace

std::optional<Graph> readNrbf(std::span<const uint8_t> bytes, std::string* error, const ReaderLimits& limits) {
  try {
    return Reader(bytes, limits).run();
  } catch (const ParseError& e) {
    if (error) *error = e.text;
  } catch (const std::bad_alloc&) {
    if (error) *error = "out of memory while reading the stream";
  }
  return std::nullopt;
}

}  // namespace Wux::nrbf
