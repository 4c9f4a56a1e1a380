// Reading the level files. Every object is read key by key in file order, so the error names
// the first bad field; a file is taken whole or not at all.
#include "content/scenes/level_data.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/json.h"
#include "platform/json_fields.h"

namespace qv::content {
namespace {

using Json = nlohmann::ordered_json;
using namespace qv::json_fields;

/// A level file nests four levels deep (waves, a wave, its enemies, a spot); a little room more.
constexpr int kMaxDepth = 8;
constexpr int kMaxWaves = 20;
constexpr int kMaxEnemiesPerWave = 12;
constexpr int kMaxProps = 64;
constexpr int kRosterOpponents = 8;

// readProps spells these names out again in its error text, so a new kind must be added in both
// places.
constexpr std::array<std::string_view, 5> kPropKinds = {"HealthGourd", "BokkenPickup", "TorchPickup", "WoodenCrate",
                                                         "ClayPot"};

// Indices in error paths count from 0, as in "waves[2].enemies[0]", while the default wave names
// count from 1.
std::string item(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

std::string text(const Json& j, const std::string& path) {
  if (!j.is_string()) fail(path + " must be a text");
  std::string s = j.get<std::string>();
  if (s.empty()) fail(path + " is empty");
  return s;
}

const Json& array(const Json& j, const std::string& path, size_t lo, size_t hi) {
  if (!j.is_array()) fail(path + " must be a list");
  if (j.size() < lo || j.size() > hi)
    fail(path + " has " + std::to_string(j.size()) + " entries, must have " + std::to_string(lo) + ".." +
         std::to_string(hi));
  return j;
}

StageTheme theme(const Json& j, const std::string& path) {
  const std::string name = text(j, path);
  if (name == "courtyard") return StageTheme::Courtyard;
  if (name == "street") return StageTheme::Street;
  if (name == "dock") return StageTheme::Dock;
  if (name == "temple") return StageTheme::Temple;
  // `fail` throws, which is why no return follows. Names match exactly, so "Dock" is refused.
  fail(path + " is \"" + name + "\", must be one of courtyard, street, dock, temple");
}

/// [distance, depth] within the stage.
StageSpot spot(const Json& j, const std::string& path, float length) {
  // The size check has to come first: indexing a constant JSON array past its end is undefined
  // behaviour.
  array(j, path, 2, 2);
  return {number(j[0], item(path, 0), 0, length), number(j[1], item(path, 1), -kStageHalfDepth, kStageHalfDepth)};
}

class Reader {
 public:
  LevelData level(const Json& j) {
    LevelData d;
    bool haveLength = false;
    // These point into `j` and copy nothing, so the parsed document must outlive this call. Null
    // means the key was not given; without props the level's list is left as it began.
    const Json* waves = nullptr;
    const Json* props = nullptr;
    // The waves and props are checked against the length, which may come after them.
    readObject(j, "", {{"name", true, [&](const Json& v, const std::string& p) { d.name = text(v, p); }},
                       {"theme", true, [&](const Json& v, const std::string& p) { d.theme = theme(v, p); }},
                       {"length", true,
                        [&](const Json& v, const std::string& p) {
                          d.length = number(v, p, 20, 400);
                          haveLength = true;
                        }},
                       {"maxAttackers", true,
                        [&](const Json& v, const std::string& p) { d.maxAttackers = integer(v, p, 1, 10); }},
                       {"slowMotionOnLastHit", false,
                        [&](const Json& v, const std::string& p) {
                          if (!v.is_boolean()) fail(p + " must be true or false");
                          d.slowMotionOnLastHit = v.get<bool>();
                        }},
                       {"waves", true, [&](const Json& v, const std::string&) { waves = &v; }},
                       {"props", false, [&](const Json& v, const std::string&) { props = &v; }}});
    if (haveLength && waves) readWaves(*waves, d);
    if (props) readProps(*props, d);
    return d;
  }

 private:
  void readWaves(const Json& j, LevelData& d) {
    array(j, "waves", 1, kMaxWaves);
    // Wave ends must strictly increase. Starting from 0 lets any first wave pass, as areaEnd is at
    // least 1. With ends 12, 30 and 30 the third wave fails, and the error names waves[2].areaEnd.
    float previousEnd = 0;
    for (size_t i = 0; i < j.size(); ++i) {
      const std::string path = item("waves", i);
      LevelWave w;
      w.name = "Wave " + std::to_string(i + 1);
      // The enemies wait until the whole wave is read, because their spots are checked against
      // areaEnd, which may come after them in the file.
      const Json* enemies = nullptr;
      readObject(j[i], path,
                 {{"name", false, [&](const Json& v, const std::string& p) { w.name = text(v, p); }},
                  {"areaEnd", true, [&](const Json& v, const std::string& p) { w.areaEnd = number(v, p, 1, d.length); }},
                  {"enemies", true, [&](const Json& v, const std::string&) { enemies = &v; }}});
      if (w.areaEnd <= previousEnd)
        fail(path + ".areaEnd is " + show(w.areaEnd) + ", must lie beyond the previous wave's " + show(previousEnd));
      previousEnd = w.areaEnd;
      const std::string enemiesPath = path + ".enemies";
      array(*enemies, enemiesPath, 1, kMaxEnemiesPerWave);
      for (size_t k = 0; k < enemies->size(); ++k) w.enemies.push_back(enemy((*enemies)[k], item(enemiesPath, k), w, d));
      d.waves.push_back(std::move(w));
    }
  }

  LevelEnemy enemy(const Json& j, const std::string& path, const LevelWave& wave, const LevelData& d) {
    LevelEnemy e;
    readObject(j, path,
               {{"opponent", true, [&](const Json& v, const std::string& p) { e.opponent = integer(v, p, 1, kRosterOpponents); }},
                {"at", true, [&](const Json& v, const std::string& p) { e.at = spot(v, p, d.length); }},
                {"hp", false, [&](const Json& v, const std::string& p) { e.hp = integer(v, p, 1, 1000); }},
                {"attackInterval", false,
                 [&](const Json& v, const std::string& p) { e.attackInterval = number(v, p, 0.1, 10); }},
                {"defendChance", false, [&](const Json& v, const std::string& p) { e.defendChance = number(v, p, 0, 100); }}});
    // Standing exactly on the wave's end is allowed, and so is a spot inside an earlier wave's
    // stretch: there is no lower limit but 0.
    if (e.at.distance > wave.areaEnd)
      fail(path + ".at is " + show(e.at.distance) + " metres in, past the wave's areaEnd " + show(wave.areaEnd));
    return e;
  }

  void readProps(const Json& j, LevelData& d) {
    // Unlike waves and enemies, the list may be empty. Props are bound by the stage's length
    // alone, not by any wave.
    array(j, "props", 0, kMaxProps);
    for (size_t i = 0; i < j.size(); ++i) {
      const std::string path = item("props", i);
      LevelProp prop;
      readObject(j[i], path,
                 {{"kind", true,
                   [&](const Json& v, const std::string& p) {
                     prop.kind = text(v, p);
                     if (!isLevelPropKind(prop.kind))
                       fail(p + " is \"" + prop.kind +
                            "\", must be one of HealthGourd, BokkenPickup, TorchPickup, WoodenCrate, ClayPot");
                   }},
                  {"at", true, [&](const Json& v, const std::string& p) { prop.at = spot(v, p, d.length); }}});
      d.props.push_back(std::move(prop));
    }
  }
};

}  // namespace

bool isLevelPropKind(std::string_view kind) {
  return std::find(kPropKinds.begin(), kPropKinds.end(), kind) != kPropKinds.end();
}

// Faults in the JSON and in the fields both arrive as a FieldFault at the one catch, which puts
// `source` before the message. On success `error` is left untouched, so callers should test the
// returned optional and not the text.
std::optional<LevelData> parseLevelData(std::string_view text, const std::string& source, std::string& error) {
  try {
    JsonFault fault;
    std::optional<Json> j = parseStrictJson(text, kMaxDepth, fault);
    // Each faulty case leaves by exception, so none falls through to the next, and `*j` is reached
    // just when no fault was reported.
    switch (fault.kind) {
      case JsonFault::Kind::None: break;
      case JsonFault::Kind::Syntax: fail("not JSON: " + fault.detail);
      case JsonFault::Kind::TooDeep: fail("not JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels");
      case JsonFault::Kind::DuplicateKey: fail("names the key \"" + fault.detail + "\" twice in one object");
    }
    return Reader().level(*j);
  } catch (const FieldFault& f) {
    error = source + ": " + f.what;
    return std::nullopt;
  }
}

// Number 3 reads "level3.json" in the folder. The number is not range-checked: one without a file
// ends in the "cannot be read" error.
std::optional<LevelData> loadLevelFile(const std::string& folder, int number, std::string& error) {
  const std::string path = folder + "/level" + std::to_string(number) + ".json";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream s;
  // Streaming an empty file sets the fail bit on `s` and leaves its text empty, so the parser is
  // what deals with that case.
  s << in.rdbuf();
  return parseLevelData(s.str(), path, error);
}

}  // namespace qv::content
