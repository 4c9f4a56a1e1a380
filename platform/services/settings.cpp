/*
 * Holds settings as text under flat keys, filled from JSON files, and converts them when they are
 * read. A file is checked completely before any of its values reach values_, so a refused one
 * changes nothing, and a later file overrides only the keys it names. checkOverride() has no table
 * of types: it infers what a setting needs from the text it currently holds, so the files should
 * be loaded before it is called.
 */
#include "platform/settings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json.h"
#include "platform/log.h"
#include "platform/singleton.h"

namespace qv {

namespace {

// Settings are one flat object: a nested value is refused before anything recurses into it.
constexpr int kMaxDepth = 2;

// The whole text must fit an int: "5.0", " 5" and "3000000000" all fail.
bool isWholeNumber(std::string_view text) {
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size();
}

bool isNumber(std::string_view text) {
  const std::string copy(text);
  char* end = nullptr;
  const double d = std::strtod(copy.c_str(), &end);
  // strtod skips leading blanks and accepts "inf", hence the extra checks.
  return !copy.empty() && end == copy.c_str() + copy.size() && std::isfinite(d) &&
         copy.find_first_of(" \t\n") == std::string::npos;
}

bool isSwitch(std::string_view text) {
  for (std::string_view word : {"true", "false", "on", "off", "yes", "no"})
    if (text == word) return true;
  return false;
}

// "1" and "0" are kept out of isSwitch() so that a setting holding "1" counts as a whole number,
// not as a switch.
bool isSwitchValue(std::string_view text) { return isSwitch(text) || text == "1" || text == "0"; }

}  // namespace

bool Settings::loadFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return loadText(text.str(), path, error);
}

bool Settings::loadText(std::string_view text, const std::string& path, std::string& error) {
  JsonFault fault;
  std::vector<std::string> twice;
  const std::optional<nlohmann::ordered_json> doc = parseStrictJson(text, kMaxDepth, fault, &twice);
  if (!doc || !doc->is_object()) {
    error = path + " is not a JSON object" + (doc ? "" : ": " + fault.text());
    return false;
  }
  // Collected apart from values_, because a bad value further on still refuses the file.
  std::map<std::string, std::string, std::less<>> read;
  for (const auto& [key, value] : doc->items()) {
    if (value.is_string())
      read[key] = value.get<std::string>();
    else if (value.is_number() || value.is_boolean())
      read[key] = value.dump();
    else {
      error = path + ": the value of " + key + " must be a text, a number or a boolean";
      return false;
    }
  }
  for (const std::string& key : twice)
    logWarning("Settings: " + path + " names the key " + key + " more than once; the last value stands");
  for (auto& [key, value] : read) values_[key] = std::move(value);
  return true;
}

bool Settings::checkOverride(std::string_view key, std::string_view value, std::string& error) const {
  const auto current = find(key);
  if (!current) {
    error = "unknown setting " + std::string(key);
    return false;
  }
  auto refuse = [&](const char* what) {
    error = "the setting " + std::string(key) + " needs " + what + ", not \"" + std::string(value) + "\"";
    return false;
  };
  // Goes from the strictest kind to the loosest: a current "30" refuses "2.5", while "0.5" accepts
  // "3". Any other text accepts everything.
  if (isWholeNumber(*current) && !isWholeNumber(value)) return refuse("a whole number");
  if (isNumber(*current) && !isNumber(value)) return refuse("a number");
  if (isSwitch(*current) && !isSwitchValue(value)) return refuse("true or false");
  return true;
}

std::optional<std::string> Settings::find(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string Settings::get(std::string_view key, std::string_view def) const {
  auto v = find(key);
  return v ? *v : std::string(def);
}

double Settings::getNumber(std::string_view key, double def) const {
  auto v = find(key);
  if (!v) return def;
  char* end = nullptr;
  double d = std::strtod(v->c_str(), &end);
  // The number must use up the whole text: "12px" and an empty value both give def.
  return end && *end == '\0' && end != v->c_str() ? d : def;
}

Settings& Settings::global() { return Singleton<Settings>::instance(); }

}  // namespace qv
