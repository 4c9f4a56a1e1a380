// Reading a checked JSON document field by field, for the game's data files (levels, fighters'
// moves): each reader names the path of what it refuses ("waves[2].enemies[0].x is 40, outside
// -9..9") and throws a FieldFault that the file's reader turns into its one error line.
#pragma once

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv::json_fields {

using Json = nlohmann::ordered_json;

struct FieldFault {
  std::string what;
};

[[noreturn]] inline void fail(std::string what) { throw FieldFault{std::move(what)}; }

/// A number as the messages show it.
inline std::string show(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

/// The path of a member of the object at `path` ("" is the file itself).
inline std::string child(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

/// A number within lo..hi; with `aboveLo` it must also differ from lo.
inline float number(const Json& j, const std::string& path, double lo, double hi, bool aboveLo = false) {
  if (!j.is_number()) fail(path + " must be a number");
  const double v = j.get<double>();
  if (aboveLo && !(v > lo)) fail(path + " is " + show(v) + ", must be above " + show(lo));
  if (!(v >= lo && v <= hi)) fail(path + " is " + show(v) + ", outside " + show(lo) + ".." + show(hi));
  return static_cast<float>(v);
}

inline int integer(const Json& j, const std::string& path, int lo, int hi) {
  if (!j.is_number_integer()) fail(path + " must be a whole number");
  const double v = j.get<double>();
  if (!(v >= lo && v <= hi)) fail(path + " is " + show(v) + ", outside " + show(lo) + ".." + show(hi));
  return static_cast<int>(v);
}

struct Field {
  const char* key;
  bool required;
  std::function<void(const Json&, const std::string&)> read;
};

/// Reads the known keys of an object in file order; an unknown key, then a missing required
/// one, is a fault.
inline void readObject(const Json& j, const std::string& path, const std::vector<Field>& fields) {
  if (!j.is_object()) fail((path.empty() ? "the file" : path) + " must be an object");
  for (const auto& entry : j.items()) {
    auto f = std::find_if(fields.begin(), fields.end(), [&](const Field& x) { return entry.key() == x.key; });
    if (f == fields.end()) fail(child(path, entry.key()) + " is not a known key");
    f->read(entry.value(), child(path, entry.key()));
  }
  for (const Field& f : fields)
    if (f.required && !j.contains(f.key)) fail(child(path, f.key) + " is missing");
}

}  // namespace qv::json_fields
