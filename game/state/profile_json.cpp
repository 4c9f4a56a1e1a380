/*
 * Converts a profile to JSON text and back, and writes an object graph out as JSON in one
 * direction only. Reading goes from a strict parse to a field-by-field check of types and ranges,
 * so a profile is returned only after its whole tree has passed. Writing a profile builds a JSON
 * tree first, while the graph dump appends text straight to one string as it walks from the root,
 * tracking which objects are still open. Failures at any depth are thrown as one private exception
 * type, which the two public entry points that can fail turn into an empty result and a message.
 */
#include "game/state/profile_json.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>
#include <unordered_set>
#include <nlohmann/json.hpp>

#include "platform/json.h"

namespace Wux {
namespace {

using Json = nlohmann::ordered_json;

// --- Profile -------------------------------------------------------------------------------------

Json dateTimeJson(const DateTime& t) {
  return Json{{"ticks", t.ticks}, {"kind", dateTimeKindName(t.kind)}};
}

// Entries come out in the map's own order because ordered_json keeps insertion order; a plain
// nlohmann::json would sort the ids as text, putting "10" before "2".
Json mapJson(const PlayerInfoMap& map) {
  Json out = Json::object();
  for (const auto& [id, info] : map)
    out[std::to_string(id)] = Json{{"playerId", info.playerId},
                                   {"deadTime", dateTimeJson(info.deadTime)},
                                   {"isDead", info.isDead},
                                   {"isLocked", info.isLocked}};
  return out;
}

// Not derived from std::exception, so only a handler that names it catches it. It must not leave
// the public functions below.
struct Reject {
  std::string text;
};
[[noreturn]] void reject(std::string text) { throw Reject{std::move(text)}; }

// Checks that `j` is an object with exactly these fields.
void expectFields(const Json& j, const std::string& what, std::initializer_list<const char*> fields) {
  // Must come before any at() on the object: the library's own exceptions are not Reject and would
  // pass through profileFromJson's handler.
  if (!j.is_object()) reject(what + " is not an object");
  for (const char* f : fields)
    if (!j.contains(f)) reject(what + " has no field \"" + f + "\"");
  // With every required field known to be present, refusing the rest leaves exactly the listed
  // set, so a misspelt extra field is reported rather than dropped.
  for (const auto& item : j.items()) {
    const std::string& key = item.key();
    if (std::none_of(fields.begin(), fields.end(), [&](const char* f) { return key == f; }))
      reject(what + " has an unknown field \"" + key + "\"");
  }
}

// Both bounds are inclusive. A number held as floating point, such as 2.0, is refused even though
// its value is whole.
int64_t integer(const Json& j, const std::string& what, int64_t min, int64_t max) {
  if (!j.is_number_integer()) reject(what + " is not an integer");
  // Values above INT64_MAX have to be caught while still unsigned: 9223372036854775808 read as
  // int64_t would wrap to a negative number and be judged by the wrong value.
  if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) reject(what + " is out of range");
  auto v = j.get<int64_t>();
  if (v < min || v > max) reject(what + " is out of range");
  return v;
}

int int32(const Json& j, const std::string& what) {
  // The cast loses nothing, since integer() has already held the value to the 32-bit range.
  return static_cast<int>(integer(j, what, INT32_MIN, INT32_MAX));
}

bool boolean(const Json& j, const std::string& what) {
  if (!j.is_boolean()) reject(what + " is not true or false");
  return j.get<bool>();
}

DateTime dateTime(const Json& j, const std::string& what) {
  expectFields(j, what, {"ticks", "kind"});
  DateTime t;
  t.ticks = integer(j.at("ticks"), what + ".ticks", 0, DateTime::kMaxTicks);
  const Json& kind = j.at("kind");
  // The string test guards get<std::string>(), which throws a library exception on other types. A
  // wrong type and an unknown name both end as nullopt and share one message.
  auto parsed = kind.is_string() ? dateTimeKindFromName(kind.get<std::string>()) : std::nullopt;
  if (!parsed) reject(what + ".kind is not \"Unspecified\", \"Utc\" or \"Local\"");
  t.kind = *parsed;
  return t;
}

PlayerInfoMap playerMap(const Json& j, const std::string& what) {
  if (!j.is_object()) reject(what + " is not an object");
  PlayerInfoMap map;
  for (const auto& [key, value] : j.items()) {
    int id = 0;
    // from_chars stops at the first character it can't use, so "12x" yields 12 with `end` short of
    // the key's end, and "99999999999" sets an error code. Both are refused below, as are a
    // leading space or plus sign; a minus sign is accepted.
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
    if (ec != std::errc() || end != key.data() + key.size() || key.empty())
      reject(what + ": key \"" + key + "\" is not an id");
    // The path grows with each level, so a message names the exact place, such as
    // playerInfo.7.deadTime.ticks.
    std::string entry = what + "." + key;
    expectFields(value, entry, {"playerId", "deadTime", "isDead", "isLocked"});
    PlayerInfo info;
    info.playerId = int32(value.at("playerId"), entry + ".playerId");
    info.deadTime = dateTime(value.at("deadTime"), entry + ".deadTime");
    info.isDead = boolean(value.at("isDead"), entry + ".isDead");
    info.isLocked = boolean(value.at("isLocked"), entry + ".isLocked");
    // Different key texts can name one id: "7" and "007" are distinct to the JSON parser but both
    // parse to 7, so the repeat shows up only here. The key is not compared with the entry's
    // playerId.
    if (!map.add(id, info)) reject(what + " names id " + std::to_string(id) + " twice");
  }
  return map;
}

// Parses JSON, refusing an object that names a key twice (the library would keep one silently)
// and nesting far deeper than a profile's, which would take the parser's stack with it.
constexpr int kMaxDepth = 32;
Json parseStrict(std::string_view text) {
  qv::JsonFault fault;
  std::optional<Json> j = qv::parseStrictJson(text, kMaxDepth, fault);
  // reject() never returns, so no case falls through to the next, and the optional is dereferenced
  // only when there was no fault.
  switch (fault.kind) {
    case qv::JsonFault::Kind::None: break;
    case qv::JsonFault::Kind::Syntax: reject("not JSON: " + fault.detail);
    case qv::JsonFault::Kind::TooDeep: reject("not JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels");
    case qv::JsonFault::Kind::DuplicateKey:
      reject("the JSON names the key \"" + fault.detail + "\" twice in one object");
  }
  return std::move(*j);
}

// --- Graph dump ----------------------------------------------------------------------------------

constexpr size_t kMaxDumpDepth = 1000;

// Bytes from 0x80 up are copied unchanged, so UTF-8 input stays UTF-8.
void appendJsonString(std::string& out, std::string_view s) {
  constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : s) {
    // Where char is signed, a byte such as 0xc3 is negative and would pass the `< 0x20` test
    // below, being escaped as a control character.
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Walks the graph depth first, with value() and object() calling each other. It serves for a
// single run, which moves the output away.
class GraphDumper {
 public:
  GraphDumper(const nrbf::Graph& graph, size_t maxBytes) : graph_(graph), maxBytes_(maxBytes) {}

  std::string run() {
    object(graph_.rootId, 0);
    return std::move(out_);
  }

 private:
  void newline(size_t indent) {
    out_ += '\n';
    out_.append(indent * 2, ' ');
  }

  // Runs before each member or array element, which stops a graph whose sharing multiplies: ten
  // nested arrays that each hold the next one twice write the innermost 1024 times.
  void check() {
    if (out_.size() > maxBytes_) reject("the dump would be longer than " + std::to_string(maxBytes_) + " bytes");
  }

  // `first` belongs to one JSON object and is shared by its calls, so commas fall only between
  // members.
  void key(std::string_view name, size_t indent, bool& first) {
    if (!first) out_ += ',';
    first = false;
    newline(indent);
    appendJsonString(out_, name);
    out_ += ": ";
  }

  template <class T>
  void number(T v) {
    // 64 characters hold the longest 64-bit integer and the shortest round-trip form of a double.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    out_.append(buffer, ec == std::errc() ? end : buffer);
  }

  void decimal(const std::string& text) {
    // The digits as stored, without redundant leading zeros, which JSON numbers may not have.
    std::string_view s = text;
    // The sign is set aside so zeros behind it can be stripped: "-007.50" becomes -7.50, and
    // "00.5" keeps one zero to give 0.5. Working on text keeps trailing zeros and digits a double
    // would lose.
    bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    while (s.size() > 1 && s[0] == '0' && s[1] != '.') s.remove_prefix(1);
    bool valid = !s.empty() && std::isdigit(static_cast<unsigned char>(s[0]));
    for (char c : s) valid = valid && (std::isdigit(static_cast<unsigned char>(c)) || c == '.');
    // `!valid` comes first because it covers the empty view, on which back() must not be called.
    if (!valid || s.back() == '.' || std::count(s.begin(), s.end(), '.') > 1) {
      appendJsonString(out_, text);  // never from the reader, which checks decimal text
      return;
    }
    if (negative) out_ += '-';
    out_ += s;
  }

  void character(char16_t unit) {
    std::string utf8;
    if (unit >= 0xd800 && unit <= 0xdfff) {
      utf8 = "\xef\xbf\xbd";  // a lone UTF-16 surrogate has no UTF-8 form: U+FFFD, as .NET encodes it
    } else if (unit < 0x80) {
      utf8 += static_cast<char>(unit);
    } else if (unit < 0x800) {
      // For example, 0xe9 becomes the bytes c3 a9. One UTF-16 unit never needs more than three
      // bytes.
      utf8 += static_cast<char>(0xc0 | (unit >> 6));
      utf8 += static_cast<char>(0x80 | (unit & 0x3f));
    } else {
      utf8 += static_cast<char>(0xe0 | (unit >> 12));
      utf8 += static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
      utf8 += static_cast<char>(0x80 | (unit & 0x3f));
    }
    appendJsonString(out_, utf8);
  }

  void value(const nrbf::Value& v, size_t indent) {
    check();
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, nrbf::Null>) {
            out_ += "null";
          } else if constexpr (std::is_same_v<T, bool>) {
            out_ += x ? "true" : "false";
          } else if constexpr (std::is_same_v<T, nrbf::Char>) {
            character(x.unit);
          } else if constexpr (std::is_same_v<T, nrbf::Decimal>) {
            decimal(x.text);
          } else if constexpr (std::is_same_v<T, nrbf::TimeSpan>) {
            number(x.ticks);
          } else if constexpr (std::is_same_v<T, DateTime>) {
            bool first = true;
            out_ += '{';
            key("ticks", indent + 1, first);
            number(x.ticks);
            key("kind", indent + 1, first);
            appendJsonString(out_, dateTimeKindName(x.kind));
            newline(indent);
            out_ += '}';
          } else if constexpr (std::is_floating_point_v<T>) {
            // to_chars would write "inf" or "nan" here, which JSON has no form for.
            if (std::isfinite(x)) {
              number(x);
            } else {
              out_ += "null";
            }
          } else if constexpr (std::is_same_v<T, nrbf::Ref>) {
            object(x.id, indent);
          } else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t>) {
            number(static_cast<int>(x));
          } else {
            // The remaining alternatives must be numbers that to_chars accepts; a new kind of
            // value that isn't one fails to compile here until it gets its own branch.
            number(x);
          }
        },
        v);
  }

  void object(int32_t id, size_t indent) {
    const nrbf::Object* object = graph_.find(id);
    if (!object) reject("the graph has no object " + std::to_string(id));
    // Strings return before the bookkeeping: they hold no links, so they can't form a cycle, and a
    // repeated one is written in full.
    if (const auto* text = std::get_if<std::string>(object)) {
      appendJsonString(out_, *text);
      return;
    }
    // If object 1 holds object 2 and that links back to 1, the inner link is written as {"$ref":
    // 1} and the walk ends there.
    if (open_.count(id)) {
      out_ += "{\"$ref\": ";
      number(id);
      out_ += '}';
      return;
    }
    // Each enclosing object is in the set once, so its size is the current nesting depth. The
    // limit bounds the recursion on the call stack.
    if (open_.size() >= kMaxDumpDepth) reject("the graph nests deeper than " + std::to_string(kMaxDumpDepth) + " levels");
    open_.insert(id);
    if (const auto* instance = std::get_if<nrbf::ClassInstance>(object)) {
      const nrbf::ClassLayout& layout = *instance->layout;
      bool first = true;
      out_ += '{';
      key("$type", indent + 1, first);
      appendJsonString(out_, layout.name);
      key("$library", indent + 1, first);
      if (layout.library) {
        appendJsonString(out_, *layout.library);
      } else {
        out_ += "null";
      }
      // Names and values are paired by position, and the loop stops at the shorter of the two
      // lists.
      for (size_t i = 0; i < layout.memberNames.size() && i < instance->values.size(); ++i) {
        key(layout.memberNames[i], indent + 1, first);
        value(instance->values[i], indent + 1);
      }
      newline(indent);
      out_ += '}';
    } else {
      const auto& array = std::get<nrbf::ArrayValue>(*object);
      size_t at = 0;
      dimension(array, 0, at, indent);
    }
    // Closing the object lets a later sibling link to it be written out in full instead of as a
    // $ref.
    open_.erase(id);
  }

  // Dimension `d` of a row-major array from element `at` on.
  void dimension(const nrbf::ArrayValue& array, size_t d, size_t& at, size_t indent) {
    // Needs `d` below the number of lengths. A negative length counts as zero.
    auto length = static_cast<size_t>(std::max(0, array.lengths[d]));
    if (length == 0) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    for (size_t i = 0; i < length; ++i) {
      if (i > 0) out_ += ',';
      newline(indent + 1);
      if (d + 1 < array.lengths.size()) {
        dimension(array, d + 1, at, indent + 1);
      } else if (at < array.elements.size()) {
        // `at` is shared by reference across the recursion, so each row continues where the last
        // one ended: lengths {2, 3} over a to f give [[a, b, c], [d, e, f]].
        value(array.elements[at++], indent + 1);
      } else {
        out_ += "null";
      }
    }
    newline(indent);
    out_ += ']';
  }

  // Held by reference, so the graph must outlive the dumper.
  const nrbf::Graph& graph_;
  size_t maxBytes_;
  std::string out_;
  // The objects being written, from the root to the current one: a link back to one is a cycle.
  std::unordered_set<int32_t> open_;
};

}  // namespace

std::string profileToJson(const UserInfo& user) {
  // Each inner pair starts with a string, which makes the library build an object rather than an
  // array of arrays.
  Json j = {{"playerInfo", mapJson(user.playerInfo)},
            {"enemyInfo", mapJson(user.enemyInfo)},
            {"playerID", user.playerID},
            {"enemyID", user.enemyID},
            {"lostEnemies", user.lostEnemies}};
  return j.dump(2);
}

std::optional<UserInfo> profileFromJson(std::string_view text, std::string* error) {
  // Only Reject is handled, so each helper tests a value's type before it reads it.
  try {
    Json j = parseStrict(text);
    expectFields(j, "the profile", {"playerInfo", "enemyInfo", "playerID", "enemyID", "lostEnemies"});
    UserInfo user;
    user.playerInfo = playerMap(j.at("playerInfo"), "playerInfo");
    user.enemyInfo = playerMap(j.at("enemyInfo"), "enemyInfo");
    user.playerID = int32(j.at("playerID"), "playerID");
    user.enemyID = int32(j.at("enemyID"), "enemyID");
    const Json& lost = j.at("lostEnemies");
    if (!lost.is_array()) reject("lostEnemies is not an array");
    // Order and repeated ids are kept as given.
    for (size_t i = 0; i < lost.size(); ++i) user.lostEnemies.push_back(int32(lost[i], "lostEnemies[" + std::to_string(i) + "]"));
    return user;
  } catch (const Reject& r) {
    if (error) *error = r.text;
  }
  return std::nullopt;
}

std::optional<std::string> graphToJson(const nrbf::Graph& graph, std::string* error, size_t maxBytes) {
  try {
    return GraphDumper(graph, maxBytes).run();
  } catch (const Reject& r) {
    if (error) *error = r.text;
  }
  return std::nullopt;
}

}  // namespace Wux
