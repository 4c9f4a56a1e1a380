// Reading the moves files. Every object is read key by key in file order, so the error names
// the first bad field; a file is taken whole or not at all.
#include "game/combat/units/fighter_moves.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/json.h"
#include "platform/json_fields.h"

namespace {

using Json = nlohmann::ordered_json;
using namespace qv::json_fields;

/// Deeper than any moves file or controller needs (a record sits at level 4).
constexpr int kMaxDepth = 16;
/// More steps than any chain or attack list is meant to have.
constexpr size_t kMaxAttacks = 16;

/// Parses a moves file: JSON nested at most kMaxDepth deep, no key named twice in one object
/// (the library would keep one of them silently).
Json parseText(std::string_view text) {
  qv::JsonFault fault;
  std::optional<Json> j = qv::parseStrictJson(text, kMaxDepth, fault);
  switch (fault.kind) {
    case qv::JsonFault::Kind::None: break;
    case qv::JsonFault::Kind::Syntax: fail("not JSON: " + fault.detail);
    case qv::JsonFault::Kind::TooDeep: fail("not JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels");
    case qv::JsonFault::Kind::DuplicateKey: fail("names the key \"" + fault.detail + "\" twice in one object");
  }
  return std::move(*j);
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// --- Values ------------------------------------------------------------------------------------

bool boolean(const Json& j, const std::string& path) {
  if (!j.is_boolean()) fail(path + " must be true or false");
  return j.get<bool>();
}

std::string text(const Json& j, const std::string& path) {
  if (!j.is_string()) fail(path + " must be a text");
  return j.get<std::string>();
}

// --- Objects -----------------------------------------------------------------------------------

// Small adapters from a field to its reader.
auto num(float& out, double lo, double hi, bool aboveLo = false) {
  return [o = &out, lo, hi, aboveLo](const Json& j, const std::string& p) { *o = number(j, p, lo, hi, aboveLo); };
}
auto whole(int& out, int lo, int hi) {
  return [o = &out, lo, hi](const Json& j, const std::string& p) { *o = integer(j, p, lo, hi); };
}
auto flag(bool& out) {
  return [o = &out](const Json& j, const std::string& p) { *o = boolean(j, p); };
}
auto str(std::string& out) {
  return [o = &out](const Json& j, const std::string& p) { *o = text(j, p); };
}

class Reader {
 public:
  explicit Reader(const TriggerNames& triggers) : triggers_(triggers) {}

  DamageObject attack(const Json& j, const std::string& path) const {
    DamageObject d;
    readObject(j, path,
               {{"animTrigger", true, [&](const Json& v, const std::string& p) { d.animTrigger = trigger(v, p); }},
                {"damage", true, whole(d.damage, 0, 1000)},
                {"duration", true, num(d.duration, 0, 10, true)},
                {"comboResetTime", false, num(d.comboResetTime, 0, 10)},
                {"hitSFX", false, str(d.hitSFX)},
                {"knockDown", false, flag(d.knockDown)},
                {"slowMotionEffect", false, flag(d.slowMotionEffect)},
                {"DefenceOverride", false, flag(d.DefenceOverride)},
                {"isGroundAttack", false, flag(d.isGroundAttack)},
                {"CollSize", true, num(d.CollSize, 0, 10, true)},
                {"collDistance", true, num(d.collDistance, 0, 10)},
                {"collHeight", true, num(d.collHeight, 0, 10)}});
    return d;
  }

  /// A ground attack must be able to hit a felled opponent, which ignores every other attack.
  DamageObject groundAttack(const Json& j, const std::string& path) const {
    DamageObject d = attack(j, path);
    if (!d.isGroundAttack) fail(child(path, "isGroundAttack") + " must be true for a ground attack");
    return d;
  }

  std::vector<DamageObject> attacks(const Json& j, const std::string& path, bool needsOne) const {
    if (!j.is_array()) fail(path + " must be a list of attacks");
    if (needsOne && j.empty()) fail(path + " is empty");
    if (j.size() > kMaxAttacks) fail(path + " has " + std::to_string(j.size()) + " attacks, at most " +
                                     std::to_string(kMaxAttacks));
    std::vector<DamageObject> out;
    for (size_t i = 0; i < j.size(); ++i) out.push_back(attack(j[i], path + "[" + std::to_string(i) + "]"));
    return out;
  }

  PlayerSideMoves fighter(const Json& j, const std::string& path) const {
    PlayerSideMoves m;
    auto list = [this](std::vector<DamageObject>& out) {
      return [this, o = &out](const Json& v, const std::string& p) { *o = attacks(v, p, true); };
    };
    auto single = [this](DamageObject& out, bool ground) {
      return [this, o = &out, ground](const Json& v, const std::string& p) { *o = ground ? groundAttack(v, p) : attack(v, p); };
    };
    readObject(j, path,
               {{"MaxHp", true, whole(m.MaxHp, 1, 10000)},
                {"walkSpeed", false, num(m.walkSpeed, 0, 20, true)},
                {"ZSpeed", false, num(m.ZSpeed, 0, 20, true)},
                {"JumpForce", false, num(m.JumpForce, 0, 50, true)},
                {"hitZRange", false, num(m.hitZRange, 0, 10, true)},
                {"KnockdownTimeout", false, num(m.KnockdownTimeout, 0, 10)},
                {"knockdownVoiceSFX", false, str(m.knockdownVoiceSFX)},
                {"hitVoiceSFX", false, str(m.hitVoiceSFX)},
                {"DeathVoiceSFX", false, str(m.DeathVoiceSFX)},
                {"defenceHitSFX", false, str(m.defenceHitSFX)},
                {"jumpUpVoice", false, str(m.jumpUpVoice)},
                {"jumpLandVoice", false, str(m.jumpLandVoice)},
                {"PunchCombo", true, list(m.PunchCombo)},
                {"KickCombo", true, list(m.KickCombo)},
                {"JumpKickData", false, single(m.JumpKickData, false)},
                {"GroundPunchData", false, single(m.GroundPunchData, true)},
                {"GroundKickData", false, single(m.GroundKickData, true)}});
    return m;
  }

  OpponentSideMoves opponent(const Json& j, const std::string& path) const {
    OpponentSideMoves m;
    auto list = [this](std::vector<DamageObject>& out, bool needsOne) {
      return [this, o = &out, needsOne](const Json& v, const std::string& p) { *o = attacks(v, p, needsOne); };
    };
    readObject(j, path,
               {{"MaxHp", true, whole(m.MaxHp, 1, 10000)},
                {"attackInterval", true, num(m.attackInterval, 0, 10, true)},
                {"walkSpeed", false, num(m.walkSpeed, 0, 20, true)},
                {"walkBackwardSpeed", false, num(m.walkBackwardSpeed, 0, 20, true)},
                {"attackRangeDistance", false, num(m.attackRangeDistance, 0, 10, true)},
                {"hitZRange", false, num(m.hitZRange, 0, 10, true)},
                {"defendChance", false, num(m.defendChance, 0, 100)},
                {"canDefendDuringAttack", false, flag(m.canDefendDuringAttack)},
                {"PickRandomAttack", false, flag(m.PickRandomAttack)},
                {"KnockdownTimeout", false, num(m.KnockdownTimeout, 0, 10)},
                {"hitRecoveryTime", false, num(m.hitRecoveryTime, 0, 10, true)},
                {"standUpTime", false, num(m.standUpTime, 0, 10, true)},
                {"AttackList", true, list(m.AttackList, true)},
                {"punchComboList", false, list(m.punchComboList, false)},
                {"kickComboList", false, list(m.kickComboList, false)}});
    return m;
  }

  FighterMoves file(const Json& j) const {
    FighterMoves moves;
    if (!j.is_object()) fail("the file must be an object");
    auto side = j.find("side");
    if (side == j.end()) fail("side is missing");
    std::string sideName = text(*side, "side");
    if (sideName == "fighter")
      moves.side = FighterSide::Fighter;
    else if (sideName == "opponent")
      moves.side = FighterSide::Opponent;
    else
      fail("side is \"" + sideName + "\", must be \"fighter\" or \"opponent\"");

    std::vector<Field> fields = {{"name", true,
                                  [&](const Json& v, const std::string& p) {
                                    moves.name = text(v, p);
                                    if (moves.name.empty()) fail(p + " is empty");
                                  }},
                                 {"side", true, [](const Json&, const std::string&) {}},
                                 {"note", false, [](const Json& v, const std::string& p) { text(v, p); }}};
    // Only the block of the file's own side is a known key: the other side's values would be
    // read by nobody.
    if (moves.side == FighterSide::Fighter)
      fields.push_back({"fighter", true, [&](const Json& v, const std::string& p) { moves.fighter = fighter(v, p); }});
    else
      fields.push_back(
          {"opponent", true, [&](const Json& v, const std::string& p) { moves.opponent = opponent(v, p); }});
    readObject(j, "", fields);
    return moves;
  }

 private:
  std::string trigger(const Json& j, const std::string& path) const {
    std::string t = text(j, path);
    if (t.empty()) fail(path + " is empty");
    if (!triggers_.contains(t)) fail(path + " \"" + t + "\" is not a trigger of the fighter controller");
    return t;
  }

  const TriggerNames& triggers_;
};

}  // namespace

std::optional<TriggerNames> loadControllerTriggers(const std::string& path, std::string& error) {
  auto content = readFile(path);
  if (!content) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  try {
    Json j = parseText(*content);
    if (!j.is_object() || !j.contains("parameters") || !j["parameters"].is_array())
      fail("parameters must be a list");
    TriggerNames out;
    for (const Json& p : j["parameters"]) {
      if (!p.is_object()) continue;
      auto type = p.find("type"), name = p.find("name");
      if (type != p.end() && *type == "trigger" && name != p.end() && name->is_string())
        out.insert(name->get<std::string>());
    }
    return out;
  } catch (const FieldFault& f) {
    error = path + ": " + f.what;
    return std::nullopt;
  } catch (const Json::exception& e) {
    error = path + ": " + e.what();
    return std::nullopt;
  }
}

std::optional<FighterMoves> parseFighterMoves(std::string_view text, const std::string& source,
                                              const TriggerNames& triggers, std::string& error) {
  try {
    FighterMoves moves = Reader(triggers).file(parseText(text));
    moves.build = std::filesystem::path(source).stem().string();
    return moves;
  } catch (const FieldFault& f) {
    error = source + ": " + f.what;
    return std::nullopt;
  } catch (const Json::exception& e) {  // a case the checks above missed: refused all the same
    error = source + ": " + e.what();
    return std::nullopt;
  }
}

std::optional<FighterMoves> loadFighterMoves(const std::string& path, const TriggerNames& triggers,
                                             std::string& error) {
  auto content = readFile(path);
  if (!content) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  return parseFighterMoves(*content, path, triggers, error);
}

std::optional<std::map<std::string, FighterMoves, std::less<>>> loadFighterMovesFolder(const std::string& contentDir,
                                                                                       std::string& error) {
  namespace fs = std::filesystem;
  auto triggers = loadControllerTriggers(contentDir + "/animation/fighter.controller.json", error);
  if (!triggers) return std::nullopt;
  const std::string folder = contentDir + "/fighters";
  std::error_code ec;
  std::vector<std::string> paths;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") paths.push_back(entry.path().string());
  if (ec) {
    error = folder + ": cannot be read";
    return std::nullopt;
  }
  if (paths.empty()) {
    error = folder + ": has no moves files";
    return std::nullopt;
  }
  std::sort(paths.begin(), paths.end());
  std::map<std::string, FighterMoves, std::less<>> out;
  for (const std::string& path : paths) {
    auto moves = loadFighterMoves(path, *triggers, error);
    if (!moves) return std::nullopt;
    std::string build = moves->build;
    out.emplace(std::move(build), std::move(*moves));
  }
  return out;
}
