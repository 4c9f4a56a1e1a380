#include "game/state/roster_file.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace Wux {
namespace {

constexpr int kMaxDepth = 8;

using Json = nlohmann::ordered_json;

struct Reader {
  std::string file;
  const RosterLookups& lookups;
  std::string error;

  bool fail(const std::string& field, const std::string& problem) {
    error = "Roster " + file + ": " + field + ": " + problem;
    return false;
  }
  void warn(const std::string& field, const std::string& problem) {
    qv::logWarning("Roster " + file + ": " + field + ": " + problem);
  }

  bool text(const Json& entry, const std::string& where, const char* key, std::string& out) {
    auto it = entry.find(key);
    if (it == entry.end()) return fail(where + "." + key, "missing");
    if (!it->is_string()) return fail(where + "." + key, "not a text");
    out = it->get<std::string>();
    return true;
  }

  std::shared_ptr<const qv::Sprite> sprite(const std::string& where, const std::string& name) {
    auto s = lookups.sprite(name);
    if (!s) warn(where, "no sprite named \"" + name + "\"");
    return s;
  }

  bool entry(const Json& e, const std::string& where, CharacterModel& c) {
    if (!e.is_object()) return fail(where, "not an object");
    auto id = e.find("charId");
    if (id == e.end()) return fail(where + ".charId", "missing");
    if (!id->is_number_integer() || id->get<std::int64_t>() < 1 || id->get<std::int64_t>() > INT32_MAX)
      return fail(where + ".charId", "not a whole number from 1 up");
    c.charId = id->get<int>();
    std::string image, icon, moves;
    if (!text(e, where, "name", c.name) || !text(e, where, "price", c.price) || !text(e, where, "image", image) ||
        !text(e, where, "icon", icon) || !text(e, where, "prefab", c.prefab) || !text(e, where, "moves", moves))
      return false;
    std::int16_t price = 0;
    auto [end, ec] = std::from_chars(c.price.data(), c.price.data() + c.price.size(), price);
    if (ec != std::errc() || end != c.price.data() + c.price.size())
      warn(where + ".price", "\"" + c.price + "\" is not a whole number from -32768 to 32767");
    c.image = sprite(where + ".image", image);
    c.icon = sprite(where + ".icon", icon);
    if (!lookups.hasTemplate(c.prefab)) warn(where + ".prefab", "no template named \"" + c.prefab + "\"");
    if (!lookups.movesFileExists(moves)) return fail(where + ".moves", "no file " + moves);
    return true;
  }

  bool list(const Json& doc, const char* key, std::vector<CharacterModel>& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return fail(key, "missing");
    if (!it->is_array()) return fail(key, "not a list");
    std::set<int> ids;
    for (size_t i = 0; i < it->size(); ++i) {
      const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
      CharacterModel c;
      if (!entry((*it)[i], where, c)) return false;
      if (!ids.insert(c.charId).second) return fail(where + ".charId", "id " + std::to_string(c.charId) + " twice");
      out.push_back(std::move(c));
    }
    return true;
  }
};

}  // namespace

std::optional<RosterFile> readRosterFile(const std::string& path, qv::Engine& engine, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Roster " + path + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  RosterLookups lookups;
  lookups.sprite = [&engine](const std::string& name) { return engine.resources().find<qv::Sprite>(name); };
  lookups.hasTemplate = [&engine](const std::string& name) { return engine.hasTemplate(name); };
  lookups.movesFileExists = [&folder](const std::string& moves) {
    std::error_code fsError;
    return std::filesystem::is_regular_file(folder / moves, fsError);
  };
  return parseRosterFile(text.str(), path, lookups, error);
}

std::optional<RosterFile> parseRosterFile(std::string_view text, const std::string& path, const RosterLookups& lookups,
                                          std::string& error) {
  Reader reader{path, lookups, {}};
  qv::JsonFault fault;
  const std::optional<Json> doc = qv::parseStrictJson(text, kMaxDepth, fault);
  if (!doc) {
    error = "Roster " + path + ": " +
            (fault.kind == qv::JsonFault::Kind::DuplicateKey ? "key \"" + fault.detail + "\" twice" : fault.detail);
    if (fault.kind == qv::JsonFault::Kind::TooDeep) error = "Roster " + path + ": nested too deeply";
    return std::nullopt;
  }
  if (!doc->is_object()) {
    error = "Roster " + path + ": not a JSON object";
    return std::nullopt;
  }
  RosterFile roster;
  if (!reader.list(*doc, "players", roster.players) || !reader.list(*doc, "enemies", roster.enemies)) {
    error = reader.error;
    return std::nullopt;
  }
  return roster;
}

}  // namespace Wux
