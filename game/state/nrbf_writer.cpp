/*
 * Turns an object graph into one binary record stream. The root enters a queue first; each object
 * taken from the queue becomes a string, class or array record. While its values are written, a
 * new string goes out on the spot, a struct is written inline by recursion, and other objects get
 * a MemberReference and join the queue. Objects, structs and libraries draw ids from one counter,
 * so the order of calls decides the bytes. Nulls are only counted and get settled before the next
 * record starts. A failure at any depth throws WriteError, which writeNrbf turns into an empty
 * result and a reason.
 */
#include "game/state/nrbf_writer.h"

#include <cstring>
#include <deque>
#include <new>
#include <unordered_map>

namespace Wux::nrbf {
namespace {

// Carries the reason up through nested writeClass and value calls. It is caught for good in
// writeNrbf; writeClass catches it only to add the member's name.
struct WriteError {
  std::string text;
};

[[noreturn]] void fail(std::string text) { throw WriteError{std::move(text)}; }

// Limits the recursion of writeClass through inline structs, which a struct holding itself would
// otherwise continue without end. The outermost object counts as level 1, so 64 levels pass and
// the 65th fails. Queued objects do not add to the depth, since each starts after the previous one
// has returned.
constexpr size_t kMaxNesting = 64;

// Where a value is written; decides how nulls come out.
enum class Slot {
  Member,       // a class member: each null is an ObjectNull
  SingleItem,   // an element of a one-dimensional array: nulls are collected into runs
  OtherItem,    // an element of a jagged or rectangular array: each null is an ObjectNull
};

// Good for one run: the id tables fill up and run() moves the buffer out. It keeps a reference to
// the graph and raw pointers to its layouts, so the graph must stay alive and unchanged meanwhile.
class Writer {
 public:
  explicit Writer(const Graph& graph) : graph_(graph) {
    out_.reserve(4096);
    ids_.reserve(graph.objects.size());
  }

  std::vector<uint8_t> run() {
    const Object* root = graph_.find(graph_.rootId);
    if (!root) fail("the root object " + std::to_string(graph_.rootId) + " is not in the graph");
    bool isNew = false;
    // The counter starts at 1 and this is the first id drawn, so the root has id 1 in the header.
    int32_t topId = idFor(graph_.rootId, isNew);
    byte(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
    i32(topId);
    i32(-1);  // no remoting headers
    i32(1);   // format version 1.0
    i32(0);
    queue_.push_back(graph_.rootId);
    while (!queue_.empty()) {
      int32_t handle = queue_.front();
      queue_.pop_front();
      // Cannot miss: a handle is queued only after idFor has stored its id.
      int32_t id = ids_.at(handle);
      const Object& object = *graph_.find(handle);
      // Only a root string arrives here; value() writes the others in place and never queues them.
      if (const auto* text = std::get_if<std::string>(&object)) {
        beginRecord(RecordType::BinaryObjectString);
        i32(id);
        lps(*text);
      } else if (const auto* instance = std::get_if<ClassInstance>(&object)) {
        writeClass(id, *instance);
      } else {
        writeArray(id, std::get<ArrayValue>(object));
      }
    }
    beginRecord(RecordType::MessageEnd);
    return std::move(out_);
  }

 private:
  // --- Ids, as ObjectWriter.InternalGetId hands them out ---------------------------------------

  // The id of a reference object, new or known. The counter advances either way, except for the
  // object seen just before, which .NET short-cuts.
  int32_t idFor(int32_t handle, bool& isNew) {
    // With the counter at 10, the handles 5, 5, 7, 5 get 10, 10, 11, 10. The second 5 takes this
    // short cut and leaves the counter alone; the last one uses up 12 for nothing, so the next new
    // object is 13.
    if (previous_ && previous_->first == handle) {
      isNew = false;
      return previous_->second;
    }
    int32_t candidate = nextId_++;
    auto [it, added] = ids_.emplace(handle, candidate);
    isNew = added;
    previous_ = {handle, it->second};
    return it->second;
  }

  // A struct written inline takes a negative id and is never looked up again.
  int32_t inlineId() { return -(nextId_++); }

  // Emits a complete record of its own, so it has to be called before the record that names the
  // library is begun, never in the middle of one. A name already written costs neither an id nor a
  // byte.
  void ensureLibrary(const std::optional<std::string>& name) {
    if (!name || libraries_.count(*name)) return;
    int32_t id = nextId_++;
    previous_.reset();  // .NET's last object is now the library's name string
    libraries_.emplace(*name, id);
    beginRecord(RecordType::BinaryLibrary);
    i32(id);
    lps(*name);
  }

  // Looks up without writing, because it is called inside a class or array record. A miss means
  // that the ensureLibrary calls before that record left out a library.
  int32_t libraryId(const std::optional<std::string>& name) const {
    auto it = name ? libraries_.find(*name) : libraries_.end();
    if (it == libraries_.end()) fail("internal: library " + name.value_or("?") + " not written yet");
    return it->second;
  }

  static const std::optional<std::string>& libraryOfArray(const ArrayValue& array) {
    // An array type lives in the assembly of its element type.
    static const std::optional<std::string> kNone;
    return array.elementType.binaryType == BinaryType::Class ? array.elementType.library : kNone;
  }

  const Object& target(const Ref& ref) const {
    const Object* object = graph_.find(ref.id);
    if (!object) fail("a link to object " + std::to_string(ref.id) + ", which the graph does not hold");
    return *object;
  }

  // --- Bytes ---------------------------------------------------------------------------------

  void byte(uint8_t b) { out_.push_back(b); }
  // Writes the low n bytes of v, least significant first, whatever the byte order of the host:
  // 0x0102 with n = 2 gives 02 01. Negative numbers come in sign-extended, and their low bytes are
  // the two's complement form of the narrower type.
  void uintLE(uint64_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void i32(int32_t v) { uintLE(static_cast<uint32_t>(v), 4); }
  // The length in bytes goes first, seven bits at a time from the low end, with the high bit set
  // while more follow. A length of 300 gives AC 02. The loop runs at least once, so an empty
  // string is a single 00.
  void lps(const std::string& s) {
    if (s.size() > 0x7fffffff) fail("a string longer than 2 GiB");
    auto n = static_cast<uint32_t>(s.size());
    do {
      uint8_t b = n & 0x7f;
      n >>= 7;
      byte(n ? (b | 0x80) : b);
    } while (n);
    out_.insert(out_.end(), s.begin(), s.end());
  }

  // Every record first settles the nulls still owed, as BinaryFormatter's writer does.
  void beginRecord(RecordType type) {
    flushNulls();
    byte(static_cast<uint8_t>(type));
  }
  void flushNulls() {
    if (nulls_ == 0) return;
    uint32_t n = nulls_;
    // Must be cleared before beginRecord below, which calls flushNulls again and would otherwise
    // recurse without end.
    nulls_ = 0;
    if (n == 1) {
      beginRecord(RecordType::ObjectNull);
    } else if (n < 256) {
      // Two to 255 nulls fit the one-byte count; from 256 on the four-byte form is needed.
      beginRecord(RecordType::ObjectNullMultiple256);
      byte(static_cast<uint8_t>(n));
    } else {
      beginRecord(RecordType::ObjectNullMultiple);
      i32(static_cast<int32_t>(n));
    }
  }

  // Writes the bare value without a type tag; the reader learns the type from the class metadata,
  // the array header or the tag that value() puts in front. A Null or a Ref falls through to the
  // last branch and fails.
  void primitive(const Value& v) {
    std::visit(
        [this](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, bool>) {
            byte(x ? 1 : 0);
          } else if constexpr (std::is_same_v<T, Char>) {
            char16_t c = x.unit;
            // One UTF-16 unit becomes one to three bytes of UTF-8. For example U+00E9 takes the
            // two-byte branch and gives C3 A9.
            if (c < 0x80) {
              byte(static_cast<uint8_t>(c));
            } else if (c < 0x800) {
              byte(static_cast<uint8_t>(0xc0 | (c >> 6)));
              byte(static_cast<uint8_t>(0x80 | (c & 0x3f)));
            } else if (c >= 0xd800 && c <= 0xdfff) {
              // A lone surrogate comes out as U+FFFD, as .NET's UTF-8 encoder writes it.
              byte(0xef);
              byte(0xbf);
              byte(0xbd);
            } else {
              byte(static_cast<uint8_t>(0xe0 | (c >> 12)));
              byte(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3f)));
              byte(static_cast<uint8_t>(0x80 | (c & 0x3f)));
            }
          } else if constexpr (std::is_same_v<T, Decimal>) {
            lps(x.text);
          } else if constexpr (std::is_same_v<T, TimeSpan>) {
            uintLE(static_cast<uint64_t>(x.ticks), 8);
          } else if constexpr (std::is_same_v<T, DateTime>) {
            uintLE(x.toBinaryRaw(), 8);
          } else if constexpr (std::is_same_v<T, float>) {
            uint32_t bits;
            // Copies the bit pattern; a cast would convert the number to an integer instead.
            std::memcpy(&bits, &x, sizeof bits);
            uintLE(bits, 4);
          } else if constexpr (std::is_same_v<T, double>) {
            uint64_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            uintLE(bits, 8);
          } else if constexpr (std::is_integral_v<T>) {
            uintLE(static_cast<uint64_t>(x), sizeof(T));
          } else {
            fail("internal: not a primitive value");
          }
        },
        v);
  }

  // Writes what a type byte alone leaves open: the primitive's code, a class name, or a class name
  // with its library id. Other kinds add nothing.
  void additionalInfo(const MemberType& t) {
    switch (t.binaryType) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        if (!isValuePrimitive(t.primitive)) fail("a primitive member type without a primitive");
        byte(static_cast<uint8_t>(t.primitive));
        break;
      case BinaryType::SystemClass: lps(t.className); break;
      case BinaryType::Class:
        lps(t.className);
        i32(libraryId(t.library));
        break;
      default: break;
    }
  }

  // --- Objects -------------------------------------------------------------------------------

  // The libraries a class record needs, in the order .NET meets them: its own, then those of
  // its members' objects (of the declared type where the member is null).
  void classLibraries(const ClassInstance& instance) {
    const ClassLayout& layout = *instance.layout;
    ensureLibrary(layout.library);
    for (size_t i = 0; i < layout.memberTypes.size(); ++i) {
      const MemberType& type = layout.memberTypes[i];
      if (type.binaryType == BinaryType::Primitive || type.binaryType == BinaryType::String) continue;
      const Value& v = instance.values[i];
      if (const Ref* ref = std::get_if<Ref>(&v)) {
        const Object& object = target(*ref);
        // The member's library is written now although the object itself may wait in the queue.
        // This also fixes where in the id sequence the library falls.
        if (const auto* member = std::get_if<ClassInstance>(&object)) ensureLibrary(member->layout->library);
        if (const auto* array = std::get_if<ArrayValue>(&object)) ensureLibrary(libraryOfArray(*array));
      } else if (std::holds_alternative<Null>(v) && type.binaryType == BinaryType::Class) {
        ensureLibrary(type.library);
      }
    }
    // Catches declared types the first pass did not cover, such as a member whose object comes
    // from another library than its declared type. additionalInfo looks these libraries up inside
    // the record and would fail without them.
    for (const MemberType& type : layout.memberTypes)
      if (type.binaryType == BinaryType::Class) ensureLibrary(type.library);
  }

  static bool sameMembers(const ClassLayout& a, const ClassLayout& b) {
    return &a == &b || (a.memberNames == b.memberNames && a.memberTypes == b.memberTypes);
  }

  // Serves queued objects with a positive id and inline structs with a negative one. Inline
  // structs come back here through value(), so the whole inner record sits among the outer one's
  // member values.
  void writeClass(int32_t id, const ClassInstance& instance) {
    if (++depth_ > kMaxNesting) fail("structs nested deeper than " + std::to_string(kMaxNesting));
    if (!instance.layout) fail("a class instance without a layout");
    const ClassLayout& layout = *instance.layout;
    if (!layout.hasMemberTypes()) fail("class " + layout.name + " has no member types to write");
    if (instance.values.size() != layout.memberNames.size())
      fail("class " + layout.name + " has " + std::to_string(instance.values.size()) + " values for " +
           std::to_string(layout.memberNames.size()) + " members");
    // Has to come before beginRecord, since it may emit library records.
    classLibraries(instance);

    // Instances of one class mostly share their layout object: look that up before the name.
    auto shared = writtenLayouts_.find(&layout);
    // When the layout pointer is already known the name is not looked up, and `known` is then
    // end() without meaning that the name is new. The conditions below therefore test `shared`
    // first.
    auto known = shared != writtenLayouts_.end() ? written_.end() : written_.find(layout.name);
    if (shared != writtenLayouts_.end() || (known != written_.end() && sameMembers(*known->second.second, layout))) {
      // Names the earlier record that spelled out the members. If the first instance was written
      // in full with id 7, an instance with id 9 is written as 9, 7 and then its values.
      int32_t metadataId = shared != writtenLayouts_.end() ? shared->second : known->second.first;
      // Registers an equal layout held in a separate object too, so its next instance is found by
      // pointer.
      writtenLayouts_.emplace(&layout, metadataId);
      beginRecord(RecordType::ClassWithId);
      i32(id);
      i32(metadataId);
    } else {
      beginRecord(layout.library ? RecordType::ClassWithMembersAndTypes : RecordType::SystemClassWithMembersAndTypes);
      i32(id);
      lps(layout.name);
      i32(static_cast<int32_t>(layout.memberNames.size()));
      for (const auto& name : layout.memberNames) lps(name);
      // All type bytes come first and the additional data follows in a second pass; merging the
      // two loops would interleave them and change the format.
      for (const auto& type : layout.memberTypes) byte(static_cast<uint8_t>(type.binaryType));
      for (const auto& type : layout.memberTypes) additionalInfo(type);
      if (layout.library) i32(libraryId(layout.library));
      // The first layout of a name stays the one later instances are compared with.
      if (known == written_.end()) {
        written_.emplace(layout.name, std::make_pair(id, &layout));
        // Registered only along with a new name. A layout that differs from the first one of its
        // name is not remembered, so each of its instances gets a full record.
        writtenLayouts_.emplace(&layout, id);
      }
    }
    for (size_t i = 0; i < layout.memberNames.size(); ++i) {
      try {
        value(layout.memberTypes[i], instance.values[i], Slot::Member);
      } catch (WriteError& e) {
        // Only the level nearest to the fault adds its member; outer structs see the prefix and
        // leave the text alone. `e` is a reference, so the bare throw carries the changed text on.
        if (e.text.rfind("member ", 0) != 0) e.text = "member " + layout.memberNames[i] + " of " + layout.name + ": " + e.text;
        throw;
      }
    }
    --depth_;
  }

  void writeArray(int32_t id, const ArrayValue& array) {
    size_t rank = array.lengths.size();
    if (rank == 0) fail("an array without dimensions");
    // Elements are held flat, so lengths of 2 and 3 call for six of them, and a zero length calls
    // for none.
    uint64_t count = 1;
    for (int32_t length : array.lengths) {
      if (length < 0) fail("an array with a negative length");
      count *= static_cast<uint64_t>(length);
    }
    if (count != array.elements.size())
      fail("an array of " + std::to_string(array.elements.size()) + " elements for its lengths of " +
           std::to_string(count));
    if (!array.lowerBounds.empty() && array.lowerBounds.size() != rank) fail("an array with wrong lower bounds");
    bool zeroBased = true;
    for (int32_t b : array.lowerBounds) zeroBased = zeroBased && b == 0;

    ensureLibrary(libraryOfArray(array));
    const MemberType& element = array.elementType;
    bool single = array.arrayType == ArrayType::Single && rank == 1 && zeroBased;
    if (single && element.binaryType == BinaryType::Primitive) {
      beginRecord(RecordType::ArraySinglePrimitive);
      i32(id);
      i32(array.lengths[0]);
      if (!isValuePrimitive(element.primitive)) fail("a primitive array without a primitive type");
      byte(static_cast<uint8_t>(element.primitive));
    } else if (single && (element.binaryType == BinaryType::String || element.binaryType == BinaryType::Object)) {
      beginRecord(element.binaryType == BinaryType::String ? RecordType::ArraySingleString : RecordType::ArraySingleObject);
      i32(id);
      i32(array.lengths[0]);
    } else {
      ArrayType shape = array.arrayType;
      // The plain Single shape has no room for lower bounds, so an array of three elements
      // starting at index 1 goes out as SingleOffset.
      if (shape == ArrayType::Single && !zeroBased) shape = ArrayType::SingleOffset;
      bool offset = shape == ArrayType::SingleOffset || shape == ArrayType::JaggedOffset ||
                    shape == ArrayType::RectangularOffset;
      bool rectangular = shape == ArrayType::Rectangular || shape == ArrayType::RectangularOffset;
      if (!rectangular && rank != 1) fail("a single or jagged array with more than one dimension");
      beginRecord(RecordType::BinaryArray);
      i32(id);
      byte(static_cast<uint8_t>(shape));
      i32(static_cast<int32_t>(rank));
      for (int32_t length : array.lengths) i32(length);
      if (offset)
        for (size_t i = 0; i < rank; ++i) i32(array.lowerBounds.empty() ? 0 : array.lowerBounds[i]);
      byte(static_cast<uint8_t>(element.binaryType));
      additionalInfo(element);
    }
    bool oneDimension = array.arrayType == ArrayType::Single || array.arrayType == ArrayType::SingleOffset;
    // For null, null, null and a link, the count reaches 3 and the link's beginRecord first writes
    // one ObjectNullMultiple256 with 3.
    for (const Value& v : array.elements) value(element, v, oneDimension ? Slot::SingleItem : Slot::OtherItem);
    // Settles a run that reaches the end of the array, so no nulls are owed when the next queued
    // object starts.
    flushNulls();
  }

  // One member or element value of declared type `type`.
  void value(const MemberType& type, const Value& v, Slot slot) {
    if (type.binaryType == BinaryType::Primitive) {
      // The value has no header, and the reader takes its width from the declared type. A 64-bit
      // value in an Int32 member would shift everything after it, so the match must be exact.
      if (primitiveTypeOf(v) != type.primitive)
        fail(std::string("a value that is not a ") + primitiveTypeName(type.primitive));
      primitive(v);
      return;
    }
    if (std::holds_alternative<Null>(v)) {
      ++nulls_;
      if (slot != Slot::SingleItem) flushNulls();
      return;
    }
    const Ref* ref = std::get_if<Ref>(&v);
    if (!ref) {  // a primitive in a slot of another type travels with its type
      beginRecord(RecordType::MemberPrimitiveTyped);
      byte(static_cast<uint8_t>(primitiveTypeOf(v)));
      primitive(v);
      return;
    }
    const Object& object = target(*ref);
    bool isNew = false;
    // Strings are written at first sight and are not queued; later links to the same handle become
    // a MemberReference.
    if (const auto* text = std::get_if<std::string>(&object)) {
      int32_t id = idFor(ref->id, isNew);
      beginRecord(isNew ? RecordType::BinaryObjectString : RecordType::MemberReference);
      i32(id);
      if (isNew) lps(*text);
      return;
    }
    const auto* instance = std::get_if<ClassInstance>(&object);
    // In an Object slot a struct is boxed and takes the reference path below, with a positive id
    // and a place in the queue.
    if (instance && instance->valueType && type.binaryType != BinaryType::Object) {
      // The id is drawn before writeClass asks for libraries, so the struct's number comes ahead
      // of theirs.
      writeClass(inlineId(), *instance);
      return;
    }
    int32_t id = idFor(ref->id, isNew);
    // Queued only at first sight, so an object is written once and cycles between objects come to
    // an end.
    if (isNew) queue_.push_back(ref->id);
    beginRecord(RecordType::MemberReference);
    i32(id);
  }

  const Graph& graph_;
  std::vector<uint8_t> out_;
  int32_t nextId_ = 1;
  std::optional<std::pair<int32_t, int32_t>> previous_;  // handle and id of the last object looked up
  std::unordered_map<int32_t, int32_t> ids_;             // graph handle -> stream id
  // Handles that have an id but whose record is still to be written, in order of first sight.
  std::deque<int32_t> queue_;
  std::unordered_map<std::string, int32_t> libraries_;
  // First class record written for each class name: its id and layout.
  std::unordered_map<std::string, std::pair<int32_t, const ClassLayout*>> written_;
  // Layout objects already written, and the id of the record that holds their metadata.
  std::unordered_map<const ClassLayout*, int32_t> writtenLayouts_;
  // Nulls met in a one-dimensional array and not yet written as a record.
  uint32_t nulls_ = 0;
  size_t depth_ = 0;
};

}  // namespace

// `error` is touched only on failure. A partly written buffer is dropped with the Writer, so
// callers never see half a stream.
std::optional<std::vector<uint8_t>> writeNrbf(const Graph& graph, std::string* error) {
  try {
    return Writer(graph).run();
  } catch (const WriteError& e) {
    if (error) *error = e.text;
  } catch (const std::bad_alloc&) {
    if (error) *error = "out of memory while writing the stream";
  }
  return std::nullopt;
}

}  // namespace Wux::nrbf
