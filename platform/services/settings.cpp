#include "platform/settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/singleton.h"

namespace qv {

bool Settings::loadFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = path + " is not a JSON object";
    return false;
  }
  for (auto& [key, value] : doc.items()) {
    if (value.is_string())
      values_[key] = value.get<std::string>();
    else if (value.is_number() || value.is_boolean())
      values_[key] = value.dump();
    else {
      error = path + ": the value of " + key + " must be a text, a number or a boolean";
      return false;
    }
  }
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
  return end && *end == '\0' && end != v->c_str() ? d : def;
}

Settings& Settings::global() { return Singleton<Settings>::instance(); }

}  // namespace qv
