// libFuzzer target for a level file of the level mode (content/levels/level<N>.json): any text
// must come back as a level or as one error naming the file, never a crash or an exception.
//
// Besides crashes, undefined behaviour and leaks, it stops on a broken invariant:
// - an error names the file first;
// - every value of a level read lies in the range the format gives it (the stage, its waves in
//   order, enemies within their wave's area, props of the known kinds);
// - a level read, written back as a level file, reads back equal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "content/scenes/level_data.h"

namespace {

using namespace qv::content;
using Json = nlohmann::ordered_json;

[[noreturn]] void broken(const char* invariant) {
  std::fprintf(stderr, "level_file_fuzz: broken invariant: %s\n", invariant);
  std::abort();
}

bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

void checkSpot(const StageSpot& at, float limit) {
  if (!within(at.distance, 0, limit) || !within(at.depth, -kStageHalfDepth, kStageHalfDepth))
    broken("a position lies on the stage");
}

void checkRanges(const LevelData& d) {
  if (d.name.empty()) broken("a level has a name");
  if (!within(d.length, 20, 400)) broken("the length is 20..400");
  if (!within(d.maxAttackers, 1, 10)) broken("maxAttackers is 1..10");
  if (d.waves.empty() || d.waves.size() > 20) broken("a level has 1..20 waves");
  float previous = 0;
  for (const LevelWave& w : d.waves) {
    if (w.name.empty()) broken("a wave has a name");
    if (!(w.areaEnd > previous) || !within(w.areaEnd, 1, d.length)) broken("waves end in order within the stage");
    previous = w.areaEnd;
    if (w.enemies.empty() || w.enemies.size() > 12) broken("a wave has 1..12 enemies");
    for (const LevelEnemy& e : w.enemies) {
      if (!within(e.opponent, 1, 8)) broken("an enemy is one of the 8 opponents");
      checkSpot(e.at, w.areaEnd);
      if (e.hp && !within(*e.hp, 1, 1000)) broken("hp is 1..1000");
      if (e.attackInterval && !within(*e.attackInterval, 0.1f, 10)) broken("attackInterval is 0.1..10");
      if (e.defendChance && !within(*e.defendChance, 0, 100)) broken("defendChance is 0..100");
    }
  }
  if (d.props.size() > 64) broken("a level has at most 64 props");
  for (const LevelProp& p : d.props) {
    if (!isLevelPropKind(p.kind)) broken("a prop is of a known kind");
    checkSpot(p.at, d.length);
  }
}

const char* themeName(StageTheme t) {
  switch (t) {
    case StageTheme::Courtyard: return "courtyard";
    case StageTheme::Street: return "street";
    case StageTheme::Dock: return "dock";
    case StageTheme::Temple: return "temple";
  }
  return "?";
}

Json spot(const StageSpot& at) { return Json::array({at.distance, at.depth}); }

/// The level as its file would say it.
std::string levelFile(const LevelData& d) {
  Json j;
  j["name"] = d.name;
  j["theme"] = themeName(d.theme);
  j["length"] = d.length;
  j["maxAttackers"] = d.maxAttackers;
  j["slowMotionOnLastHit"] = d.slowMotionOnLastHit;
  j["waves"] = Json::array();
  for (const LevelWave& w : d.waves) {
    Json wave{{"name", w.name}, {"areaEnd", w.areaEnd}, {"enemies", Json::array()}};
    for (const LevelEnemy& e : w.enemies) {
      Json enemy{{"opponent", e.opponent}, {"at", spot(e.at)}};
      if (e.hp) enemy["hp"] = *e.hp;
      if (e.attackInterval) enemy["attackInterval"] = *e.attackInterval;
      if (e.defendChance) enemy["defendChance"] = *e.defendChance;
      wave["enemies"].push_back(enemy);
    }
    j["waves"].push_back(wave);
  }
  j["props"] = Json::array();
  for (const LevelProp& p : d.props) j["props"].push_back({{"kind", p.kind}, {"at", spot(p.at)}});
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool sameSpot(const StageSpot& a, const StageSpot& b) { return a.distance == b.distance && a.depth == b.depth; }

bool same(const LevelData& a, const LevelData& b) {
  if (a.name != b.name || a.theme != b.theme || a.length != b.length || a.maxAttackers != b.maxAttackers ||
      a.slowMotionOnLastHit != b.slowMotionOnLastHit || a.waves.size() != b.waves.size() ||
      a.props.size() != b.props.size())
    return false;
  for (size_t i = 0; i < a.waves.size(); ++i) {
    const LevelWave& x = a.waves[i];
    const LevelWave& y = b.waves[i];
    if (x.name != y.name || x.areaEnd != y.areaEnd || x.enemies.size() != y.enemies.size()) return false;
    for (size_t k = 0; k < x.enemies.size(); ++k) {
      const LevelEnemy& e = x.enemies[k];
      const LevelEnemy& f = y.enemies[k];
      if (e.opponent != f.opponent || !sameSpot(e.at, f.at) || e.hp != f.hp || e.attackInterval != f.attackInterval ||
          e.defendChance != f.defendChance)
        return false;
    }
  }
  for (size_t i = 0; i < a.props.size(); ++i)
    if (a.props[i].kind != b.props[i].kind || !sameSpot(a.props[i].at, b.props[i].at)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto level = parseLevelData(text, "fuzz.json", error);
  if (!level) {
    if (error.rfind("fuzz.json: ", 0) != 0 || error.size() <= 11) broken("an error names the file first, then why");
    return 0;
  }
  checkRanges(*level);
  std::string why;
  auto back = parseLevelData(levelFile(*level), "fuzz.json", why);
  if (!back || !same(*back, *level)) broken("a level written back reads back equal");
  return 0;
}
