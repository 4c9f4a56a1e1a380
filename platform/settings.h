// The build's settings file (ad unit ids, links, the world-time host, the analytics key, ...):
// one flat JSON object of text values in content/settings.json, each overridable with
// --setting KEY=VALUE. Values may be secrets: nothing here logs or traces them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class Settings {
 public:
  /// Reads a settings file; false with a reason when it cannot be read or is not a flat object.
  bool loadFile(const std::string& path, std::string& error);
  /// Sets one value (a --setting override, or a test).
  void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
  std::optional<std::string> find(std::string_view key) const;
  std::string get(std::string_view key, std::string_view def = {}) const;
  double getNumber(std::string_view key, double def) const;
  bool has(std::string_view key) const { return find(key).has_value(); }
  /// Every value whose key starts with `prefix`, by key.
  std::map<std::string, std::string, std::less<>> withPrefix(std::string_view prefix) const {
    std::map<std::string, std::string, std::less<>> out;
    for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.starts_with(prefix); ++it)
      out.insert(*it);
    return out;
  }

  /// The process-wide settings (a singleton).
  static Settings& global();

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace qv
