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
  /// Reads a settings file; false with a reason when it cannot be read or is not a flat object
  /// of texts, numbers and booleans. Every entry is checked before any is taken, so a refused
  /// file changes nothing. A key named twice is a warning line naming it; its last value stands.
  bool loadFile(const std::string& path, std::string& error);
  /// loadFile on a settings file's text; `path` names it in the reason and the warning lines.
  bool loadText(std::string_view text, const std::string& path, std::string& error);
  /// Sets one value (a test, or an override already checked).
  void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
  /// Checks one --setting override against the value it replaces: the key must be known, and a
  /// whole number, a number or a switch (true/false) must stay one. False with a one-line reason.
  bool checkOverride(std::string_view key, std::string_view value, std::string& error) const;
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
