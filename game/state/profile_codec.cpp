/*
 * Converts a profile to and from the Base64 text of a .NET binary stream. For writing,
 * GraphBuilder lays the profile out as the objects a .NET Dictionary with one entry would have,
 * writeNrbf turns them into bytes, and these are encoded. Reading goes the other way: decode,
 * parse into a graph, then ProfileReader walks it and checks class names and member types as it
 * goes. The first mismatch throws Reject, which profileMapFromGraph turns into an empty result
 * with a reason. The layouts built here serve writing only; the reader goes by names.
 */
#include "game/state/profile_codec.h"

#include <array>
#include <memory>
#include <unordered_set>

#include "game/state/base64.h"
#include "game/state/nrbf_reader.h"
#include "game/state/nrbf_writer.h"
#include "platform/log.h"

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

// --- .NET type names (mscorlib 4.0.0.0, as BinaryFormatter on .NET Framework 4 writes them) ----

const std::string kInt32 = "System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
const std::string kUserInfo = "Wux.UserInfo";
const std::string kPlayerInfo = "Wux.PlayerInfo";

std::string qualified(const std::string& type) { return type + ", " + std::string(kProfileLibrary); }
// The outer brackets hold the argument list and the inner ones a single argument each, because an
// assembly-qualified name contains commas itself.
std::string dictionaryOf(const std::string& value) {
  return "System.Collections.Generic.Dictionary`2[[" + kInt32 + "],[" + qualified(value) + "]]";
}
std::string pairOf(const std::string& value) {
  return "System.Collections.Generic.KeyValuePair`2[[" + kInt32 + "],[" + qualified(value) + "]]";
}
// This name and the next copy kInt32 while they are initialised, so they must stay below it.
const std::string kComparer = "System.Collections.Generic.GenericEqualityComparer`1[[" + kInt32 + "]]";
const std::string kIntList = "System.Collections.Generic.List`1[[" + kInt32 + "]]";

// The class layouts of the save, with the member types BinaryFormatter records for them.
struct Layouts {
  // One shared layout per class: the writer recognises a repeated layout by its address and then
  // uses the short ClassWithId record.
  std::shared_ptr<const ClassLayout> comparer, userDictionary, userPair, user, playerDictionary,
      emptyPlayerDictionary, playerPair, player, list;

  // The order of `members` is the order in the stream. Instances hold bare values matched by
  // position, so a change here needs the same change where GraphBuilder fills them in.
  static std::shared_ptr<const ClassLayout> make(std::string name, bool inLibrary,
                                                 std::vector<std::pair<std::string, MemberType>> members) {
    auto layout = std::make_shared<ClassLayout>();
    layout->name = std::move(name);
    if (inLibrary) layout->library = std::string(kProfileLibrary);
    for (auto& [member, type] : members) {
      layout->memberNames.push_back(member);
      layout->memberTypes.push_back(std::move(type));
    }
    return layout;
  }

  // Dictionary<TKey,TValue>.GetObjectData: Version, Comparer, HashSize, and KeyValuePairs only
  // when the table has buckets (never for a dictionary that never held an entry).
  static std::shared_ptr<const ClassLayout> dictionary(const std::string& value, bool withPairs) {
    std::vector<std::pair<std::string, MemberType>> members = {
        {"Version", MemberType::ofPrimitive(PrimitiveType::Int32)},
        {"Comparer", MemberType::ofSystemClass(kComparer)},
        {"HashSize", MemberType::ofPrimitive(PrimitiveType::Int32)}};
    // The declared type is the pair's full name with "[]" added, which makes it an array of pairs.
    if (withPairs) members.emplace_back("KeyValuePairs", MemberType::ofSystemClass(pairOf(value) + "[]"));
    return make(dictionaryOf(value), false, std::move(members));
  }

  static std::shared_ptr<const ClassLayout> pair(const std::string& value) {
    return make(pairOf(value), false,
                {{"key", MemberType::ofPrimitive(PrimitiveType::Int32)},
                 {"value", MemberType::ofClass(value, std::string(kProfileLibrary))}});
  }

  Layouts() {
    comparer = make(kComparer, false, {});
    userDictionary = dictionary(kUserInfo, true);
    userPair = pair(kUserInfo);
    user = make(kUserInfo, true,
                {{"playerInfo", MemberType::ofSystemClass(dictionaryOf(kPlayerInfo))},
                 {"enemyInfo", MemberType::ofSystemClass(dictionaryOf(kPlayerInfo))},
                 {"playerID", MemberType::ofPrimitive(PrimitiveType::Int32)},
                 {"enemyID", MemberType::ofPrimitive(PrimitiveType::Int32)},
                 {"lostEnemies", MemberType::ofSystemClass(kIntList)}});
    playerDictionary = dictionary(kPlayerInfo, true);
    // Has the same class name as playerDictionary but one member fewer. The writer compares
    // members as well as names, so a profile with one empty and one filled map gets a full record
    // for each.
    emptyPlayerDictionary = dictionary(kPlayerInfo, false);
    playerPair = pair(kPlayerInfo);
    player = make(kPlayerInfo, true,
                  {{"playerId", MemberType::ofPrimitive(PrimitiveType::Int32)},
                   {"deadTime", MemberType::ofPrimitive(PrimitiveType::DateTime)},
                   {"isDead", MemberType::ofPrimitive(PrimitiveType::Boolean)},
                   {"isLocked", MemberType::ofPrimitive(PrimitiveType::Boolean)}});
    // List<T> is serialised field by field; its _syncRoot is [NonSerialized].
    list = make(kIntList, false,
                {{"_items", MemberType::ofPrimitiveArray(PrimitiveType::Int32)},
                 {"_size", MemberType::ofPrimitive(PrimitiveType::Int32)},
                 {"_version", MemberType::ofPrimitive(PrimitiveType::Int32)}});
  }
};

// Built on the first call and then shared by all graphs, which keeps the layout addresses the
// same.
const Layouts& layouts() {
  static const Layouts kLayouts;
  return kLayouts;
}

// HashHelpers.primes of .NET: the bucket counts a Dictionary grows through.
constexpr std::array<int32_t, 72> kPrimes = {
    3,       7,       11,      17,      23,      29,      37,      47,      59,      71,      89,      107,
    131,     163,     197,     239,     293,     353,     431,     521,     631,     761,     919,     1103,
    1327,    1597,    1931,    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
    12143,   14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,   62851,   75431,   90523,
    108631,  130363,  156437,  187751,  225307,  270371,  324449,  389357,  467237,  560689,  672827,  807403,
    968897,  1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};

// Trial division by odd numbers up to the square root. It expects n of at least 2, which holds
// because getPrime asks only about numbers past its table.
bool isPrime(int64_t n) {
  if (n % 2 == 0) return n == 2;
  for (int64_t d = 3; d * d <= n; d += 2)
    if (n % d == 0) return false;
  return true;
}

// HashHelpers.GetPrime: the first table prime not below `min`, past the table the next prime p
// with (p - 1) % 101 != 0.
int64_t getPrime(int64_t min) {
  // The table is in ascending order, so the first hit is the smallest: 0 gives 3, 6 gives 7 and 14
  // gives 17.
  for (int32_t p : kPrimes)
    if (p >= min) return p;
  // Setting the lowest bit starts at an odd number, and steps of two stay on odd ones.
  for (int64_t n = min | 1;; n += 2)
    if (isPrime(n) && (n - 1) % 101 != 0) return n;
}

// The bucket count of a new Dictionary after `count` calls of Add: 3 at the first, then
// ExpandPrime (the prime from twice the count) whenever the entry array is full.
int32_t hashSizeAfterAdds(size_t count) {
  if (count == 0) return 0;
  // For eight entries the size goes 3, then 7 from 6, then 17 from 14, where it stops. The exact
  // path matters because the result is stored as HashSize.
  int64_t size = getPrime(0);
  while (static_cast<size_t>(size) < count) size = getPrime(2 * size);
  return static_cast<int32_t>(size);
}

// The capacity of a new List<T> after `count` calls of Add: 4 at the first, doubling when full.
size_t listCapacityAfterAdds(size_t count) {
  if (count == 0) return 0;
  // Five items give 8 and nine give 16.
  size_t capacity = 4;
  while (capacity < count) capacity *= 2;
  return capacity;
}

// Builds one graph and gives it away, so each profile needs a new builder. Handles are numbered in
// order of creation and serve only as links; the writer assigns the ids of the stream itself.
class GraphBuilder {
 public:
  // One comparer object serves the outer dictionary and both player maps, so they all link to the
  // same handle. Its layout has no members, hence no values.
  GraphBuilder() { comparer_ = add(ClassInstance{layouts().comparer, {}, false}); }

  Graph build(const UserInfo& user) {
    const Layouts& l = layouts();
    graph_.objects.reserve(8 + 3 * (user.playerInfo.size() + user.enemyInfo.size()));
    // Children are added before their parents, because a parent's values need the links that add()
    // returns. The values follow the member order of the user layout.
    Value userRef = add(ClassInstance{
        l.user,
        {players(user.playerInfo), players(user.enemyInfo), int32_t{user.playerID}, int32_t{user.enemyID},
         list(user.lostEnemies)},
        false});
    // The `true` marks a struct. Together with the array's element type, which is not Object, it
    // makes the writer put the pair inline instead of behind a link.
    Value pair = add(ClassInstance{l.userPair, {int32_t{kProfileMapKey}, userRef}, true});
    Value pairs = add(pairArray(l.userPair, {pair}));
    // Version 1 stands for the single Add, and one entry gives a HashSize of 3.
    Value root = add(ClassInstance{l.userDictionary, {int32_t{1}, comparer_, hashSizeAfterAdds(1), pairs}, false});
    graph_.rootId = std::get<Ref>(root).id;
    return std::move(graph_);
  }

 private:
  // Returns the link already wrapped as a Value, ready to be used as a member or an element.
  Value add(nrbf::Object object) {
    int32_t id = nextId_++;
    graph_.objects.emplace(id, std::move(object));
    return Ref{id};
  }

  static ArrayValue pairArray(const std::shared_ptr<const ClassLayout>& pair, std::vector<Value> elements) {
    ArrayValue array;
    array.lengths = {static_cast<int32_t>(elements.size())};
    array.elementType = MemberType::ofSystemClass(pair->name);
    array.elements = std::move(elements);
    return array;
  }

  Value players(const PlayerInfoMap& map) {
    const Layouts& l = layouts();
    auto count = static_cast<int32_t>(map.size());
    // An empty map has version 0, size 0 and no pairs array, so its three values go with the
    // three-member layout. Using playerDictionary here would leave the values one short, and the
    // writer would refuse the graph.
    if (map.empty()) return add(ClassInstance{l.emptyPlayerDictionary, {int32_t{0}, comparer_, int32_t{0}}, false});
    std::vector<Value> pairs;
    pairs.reserve(map.size());
    // Walks the map in insertion order, which thereby becomes the order of the pairs in the save.
    for (const auto& [key, info] : map) {
      Value player = add(ClassInstance{
          l.player, {int32_t{info.playerId}, info.deadTime, info.isDead, info.isLocked}, false});
      pairs.push_back(add(ClassInstance{l.playerPair, {int32_t{key}, player}, true}));
    }
    Value array = add(pairArray(l.playerPair, std::move(pairs)));
    // The entry count doubles as the Version, one step for each Add. Four fighters give Version 4
    // and HashSize 7.
    return add(ClassInstance{l.playerDictionary, {count, comparer_, hashSizeAfterAdds(map.size()), array}, false});
  }

  Value list(const std::vector<int>& items) {
    ArrayValue array;
    size_t capacity = listCapacityAfterAdds(items.size());
    array.lengths = {static_cast<int32_t>(capacity)};
    array.elementType = MemberType::ofPrimitive(PrimitiveType::Int32);
    // The whole backing array is stored, spare slots included. Five beaten opponents give eight
    // elements, the last three 0.
    array.elements.assign(capacity, Value{int32_t{0}});
    for (size_t i = 0; i < items.size(); ++i) array.elements[i] = int32_t{items[i]};
    auto size = static_cast<int32_t>(items.size());
    // The second `size` is _version, which goes up by one with each Add just as the size does.
    return add(ClassInstance{layouts().list, {add(std::move(array)), size, size}, false});
  }

  Graph graph_;
  int32_t nextId_ = 1;
  Value comparer_;
};

// --- Reading ---------------------------------------------------------------------------------

// A type name split into its generic definition and the names of its type arguments, without
// their assembly parts: "List`1[[System.Int32, mscorlib, ...]]" -> "List`1", {"System.Int32"}.
struct TypeName {
  // Both fields are views into the name that was parsed, so that text has to outlive them.
  std::string_view definition;
  std::vector<std::string_view> arguments;
};

// The text up to the first comma outside brackets.
std::string_view beforeTopLevelComma(std::string_view s) {
  // Commas inside brackets belong to a nested type's arguments: "A[[B, x]], y" gives "A[[B, x]]".
  int depth = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '[') ++depth;
    if (s[i] == ']') --depth;
    if (s[i] == ',' && depth == 0) return s.substr(0, i);
  }
  return s;
}

// Splits only the outermost level: an argument that is itself generic stays one piece of text.
// None means that the brackets do not fit together; a name without brackets is valid and has no
// arguments.
std::optional<TypeName> parseTypeName(std::string_view full) {
  TypeName name;
  size_t open = full.find('[');
  // Without a bracket `open` is npos, and substr then takes the whole name.
  name.definition = full.substr(0, open);
  if (open == std::string_view::npos) return name;
  std::string_view rest = full.substr(open);
  if (rest.size() < 2 || rest.front() != '[' || rest.back() != ']') return std::nullopt;
  std::string_view inner = rest.substr(1, rest.size() - 2);
  // inner: "[arg, asm],[arg, asm]"
  while (!inner.empty()) {
    if (inner.front() != '[') return std::nullopt;
    int depth = 0;
    size_t end = 0;
    // Stops at the bracket that closes the first one, stepping over nested pairs. Reaching the end
    // of the text means that it is never closed.
    for (; end < inner.size(); ++end) {
      if (inner[end] == '[') ++depth;
      if (inner[end] == ']' && --depth == 0) break;
    }
    if (end == inner.size()) return std::nullopt;
    // `end` is the index of the closing bracket, so end - 1 characters lie between the two. The
    // assembly part after the first outer comma is dropped.
    std::string_view argument = beforeTopLevelComma(inner.substr(1, end - 1));
    while (!argument.empty() && argument.back() == ' ') argument.remove_suffix(1);
    name.arguments.push_back(argument);
    inner.remove_prefix(end + 1);
    if (!inner.empty()) {
      if (inner.front() != ',') return std::nullopt;
      inner.remove_prefix(1);
    }
  }
  return name;
}

// The number and order of the arguments must match as well. Their assembly parts are already gone,
// so a save naming another mscorlib version still passes.
bool isType(std::string_view full, std::string_view definition, std::initializer_list<std::string_view> arguments) {
  auto name = parseTypeName(full);
  return name && name->definition == definition &&
         std::equal(name->arguments.begin(), name->arguments.end(), arguments.begin(), arguments.end());
}

// Ends a read from any depth; profileMapFromGraph catches it and hands the text to the caller.
struct Reject {
  std::string text;
};
[[noreturn]] void reject(std::string text) { throw Reject{std::move(text)}; }

class ProfileReader {
 public:
  explicit ProfileReader(const Graph& graph) : graph_(graph) {}

  /// The saved map's entry 232, if it has one.
  Wux::UserInfoMap read() {
    const ClassInstance* root = graph_.classAt(Ref{graph_.rootId});
    if (!root) reject("the root object is not a class instance");
    Wux::UserInfoMap found;
    // entries() checks the key and the class name for all pairs, but only the value under
    // kProfileMapKey is read in full. Without that key the result is an empty map, not an error.
    entries(*root, kUserInfo, "the saved map", [&](int key, const ClassInstance& value) {
      if (key == kProfileMapKey) found.emplace(key, user(value));
    });
    return found;
  }

 private:
  // The member `m` of `c`; `what` names `c` in an error and is only called then.
  template <class What>
  static const Value& member(const ClassInstance& c, std::string_view m, const What& what) {
    const Value* v = c.member(m);
    if (!v) reject(what() + " has no member " + std::string(m));
    return *v;
  }

  template <class T, class What>
  static T primitive(const ClassInstance& c, std::string_view m, const What& what) {
    // The stored type must be exactly T; nothing is converted, so a 16-bit number does not pass
    // for an Int32.
    const T* v = std::get_if<T>(&member(c, m, what));
    // T{} is only a sample value from which the name of the expected type is taken for the
    // message.
    if (!v) reject(what() + ": member " + std::string(m) + " is not of type " + nrbf::primitiveTypeName(nrbf::primitiveTypeOf(Value{T{}})));
    return *v;
  }

  template <class What>
  const ClassInstance& classMember(const ClassInstance& c, std::string_view m, const What& what) const {
    const ClassInstance* target = graph_.classAt(member(c, m, what));
    if (!target) reject(what() + ": member " + std::string(m) + " is not an object");
    return *target;
  }

  // Calls `each(key, value)` for the entries of a Dictionary<int, V>, in stored order, each value
  // a V instance.
  template <class Each>
  void entries(const ClassInstance& map, const std::string& valueType, const std::string& what, const Each& each) const {
    // The helpers take a callable, so text for an error is put together only when there is one to
    // report.
    auto name = [&] { return what; };
    if (!isType(map.className(), "System.Collections.Generic.Dictionary`2", {"System.Int32", valueType}))
      reject(what + " is a " + map.className() + ", not a Dictionary<int, " + valueType + ">");
    // Called for its check alone: a missing HashSize or one of another type rejects the map, while
    // the number itself is not used.
    primitive<int32_t>(map, "HashSize", name);
    const Value* pairsValue = map.member("KeyValuePairs");
    if (!pairsValue || std::holds_alternative<nrbf::Null>(*pairsValue)) return;  // never held an entry
    const ArrayValue* pairs = graph_.arrayAt(*pairsValue);
    if (!pairs || pairs->lengths.size() != 1) reject(what + ": KeyValuePairs is not a one-dimensional array");
    // Repeated keys have to be caught here, since both receivers would silently keep the first
    // record: PlayerInfoMap::add refuses the second and std::map::emplace ignores it.
    std::unordered_set<int> keys;
    const ClassLayout* checked = nullptr;  // pairs share one layout: check its name once
    for (size_t i = 0; i < pairs->elements.size(); ++i) {
      auto entry = [&] { return what + " entry " + std::to_string(i); };
      const ClassInstance* pair = graph_.classAt(pairs->elements[i]);
      // Parsing the generic name is the costly part, so it is skipped while pairs keep pointing to
      // the same layout object.
      if (!pair || (pair->layout.get() != checked &&
                    !isType(pair->className(), "System.Collections.Generic.KeyValuePair`2", {"System.Int32", valueType})))
        reject(entry() + " is not a KeyValuePair<int, " + valueType + ">");
      checked = pair->layout.get();
      int key = primitive<int32_t>(*pair, "key", entry);
      const ClassInstance* value = graph_.classAt(member(*pair, "value", entry));
      if (!value || value->className() != valueType) reject(entry() + ": the value is not a " + valueType);
      if (!keys.insert(key).second) reject(what + " holds key " + std::to_string(key) + " twice");
      // Reached only when this entry has passed its checks. A later entry can still fail; the
      // exception then discards what the callback has collected.
      each(key, *value);
    }
  }

  PlayerInfoMap players(const ClassInstance& owner, std::string_view m) const {
    std::string what = "member " + std::string(m) + " of " + kUserInfo;
    PlayerInfoMap out;
    entries(classMember(owner, m, [] { return kUserInfo; }), kPlayerInfo, what, [&](int key, const ClassInstance& value) {
      auto entry = [&] { return what + " key " + std::to_string(key); };
      PlayerInfo info;
      info.playerId = primitive<int32_t>(value, "playerId", entry);
      info.deadTime = primitive<DateTime>(value, "deadTime", entry);
      info.isDead = primitive<bool>(value, "isDead", entry);
      info.isLocked = primitive<bool>(value, "isLocked", entry);
      // The result can be ignored because entries() has already refused repeated keys. Adding in
      // stored order lets a profile be saved again with the same order.
      out.add(key, info);
    });
    return out;
  }

  std::vector<int> intList(const ClassInstance& owner, std::string_view m) const {
    std::string what = "member " + std::string(m) + " of " + kUserInfo;
    auto name = [&] { return what; };
    const ClassInstance& list = classMember(owner, m, [] { return kUserInfo; });
    if (!isType(list.className(), "System.Collections.Generic.List`1", {"System.Int32"}))
      reject(what + " is a " + list.className() + ", not a List<int>");
    const ArrayValue* items = graph_.arrayAt(member(list, "_items", name));
    if (!items || items->lengths.size() != 1) reject(what + ": _items is not a one-dimensional array");
    int32_t size = primitive<int32_t>(list, "_size", name);
    // _items may be longer than _size because of its spare slots: eight elements with a _size of 5
    // give five ids. The reverse would read past the end.
    if (size < 0 || static_cast<size_t>(size) > items->elements.size())
      reject(what + ": _size " + std::to_string(size) + " does not fit _items");
    std::vector<int> out;
    out.reserve(static_cast<size_t>(size));
    for (int32_t i = 0; i < size; ++i) {
      // Elements are variants, so each one is checked for itself, but the spare slots beyond _size
      // are not looked at.
      const int32_t* v = std::get_if<int32_t>(&items->elements[static_cast<size_t>(i)]);
      if (!v) reject(what + ": element " + std::to_string(i) + " is not of type Int32");
      out.push_back(*v);
    }
    return out;
  }

  UserInfo user(const ClassInstance& c) const {
    // entries() has compared this class name already on the way from read(); the check here keeps
    // the method correct for other callers.
    if (c.className() != kUserInfo)
      reject("the value under key " + std::to_string(kProfileMapKey) + " is a " + c.className() + ", not a " + kUserInfo);
    auto name = [] { return kUserInfo; };
    UserInfo out;
    out.playerInfo = players(c, "playerInfo");
    out.enemyInfo = players(c, "enemyInfo");
    out.playerID = primitive<int32_t>(c, "playerID", name);
    out.enemyID = primitive<int32_t>(c, "enemyID", name);
    out.lostEnemies = intList(c, "lostEnemies");
    return out;
  }

  const Graph& graph_;
};

}  // namespace

Graph profileToGraph(const UserInfo& user) { return GraphBuilder().build(user); }

// `error` is written only when the graph is rejected and keeps its old content on success.
std::optional<Wux::UserInfoMap> profileMapFromGraph(const Graph& graph, std::string* error) {
  try {
    return ProfileReader(graph).read();
  } catch (const Reject& r) {
    if (error) *error = "not a saved profile: " + r.text;
  }
  return std::nullopt;
}

std::optional<Wux::UserInfo> profileFromGraph(const Graph& graph, std::string* error) {
  std::optional<Wux::UserInfoMap> map = profileMapFromGraph(graph, error);
  if (!map) return std::nullopt;
  auto entry = map->find(kProfileMapKey);
  // Here a missing entry is an error, whereas profileMapFromGraph gives an empty map for it. A
  // caller that has to tell a save without a profile from an unreadable one needs the map version.
  if (entry == map->end()) {
    if (error) *error = "not a saved profile: the saved map has no entry " + std::to_string(kProfileMapKey);
    return std::nullopt;
  }
  return std::move(entry->second);
}

// Failure shows as an empty vector. A written stream holds at least its header, so the two cannot
// be confused.
std::vector<uint8_t> profileToNrbf(const Wux::UserInfo& user) {
  std::string error;
  auto bytes = nrbf::writeNrbf(profileToGraph(user), &error);
  // The graph is built here in full, so only a fault of this file can make it unwritable.
  if (!bytes) qv::logError("Cannot serialise the profile: " + error);
  return bytes ? std::move(*bytes) : std::vector<uint8_t>{};
}

std::string encodeProfile(const UserInfo& user) { return base64Encode(profileToNrbf(user)); }

namespace {

// Both steps get the same `error`, so the reason comes from whichever of them failed.
std::optional<Graph> graphOf(std::string_view base64, std::string* error) {
  auto bytes = base64Decode(base64, error);
  if (!bytes) return std::nullopt;
  return nrbf::readNrbf(*bytes, error);
}

}  // namespace

// The first failing step ends the work and its reason is kept: bad Base64, a malformed stream, or
// a graph that is not a profile map.
std::optional<Wux::UserInfoMap> decodeProfileMap(std::string_view base64, std::string* error) {
  auto graph = graphOf(base64, error);
  if (!graph) return std::nullopt;
  return profileMapFromGraph(*graph, error);
}

std::optional<Wux::UserInfo> decodeProfile(std::string_view base64, std::string* error) {
  auto graph = graphOf(base64, error);
  if (!graph) return std::nullopt;
  return profileFromGraph(*graph, error);
}

}  // namespace Wux
