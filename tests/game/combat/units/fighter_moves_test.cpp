// The moves files: every build's file loads, sits on its build's side, plays its clips to their
// end and reaches an opponent at fighting distance; the roster's styles and the opponents'
// growing difficulty show in the numbers; and every kind of bad file is refused with an error
// naming the file and the field.
#include "game/combat/units/fighter_moves.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/animation.h"
#include "support/temp_env.h"

namespace qv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string kContent = QOVLAN_CONTENT_DIR;
const std::vector<std::string> kFighters = {"kai", "mira", "bo", "suri", "dax", "yuna"};
// The unlock order.
const std::vector<std::string> kOpponents = {"ronin", "tank",  "viper",   "monk",
                                             "shade", "brute", "kestrel", "grandmaster"};

const std::map<std::string, FighterMoves, std::less<>>& shipped() {
  static const auto moves = [] {
    std::string error;
    auto m = loadFighterMovesFolder(kContent, error);
    EXPECT_TRUE(m) << error;
    return m.value_or(std::map<std::string, FighterMoves, std::less<>>{});
  }();
  return moves;
}

const PlayerSideMoves& fighter(const std::string& build) { return shipped().at(build).fighter.value(); }
const OpponentSideMoves& opponent(const std::string& build) { return shipped().at(build).opponent.value(); }

/// Every attack of a build with its field name, in file order.
std::vector<std::pair<std::string, const DamageObject*>> attacksOf(const FighterMoves& m) {
  std::vector<std::pair<std::string, const DamageObject*>> out;
  auto list = [&](const char* name, const std::vector<DamageObject>& l) {
    for (size_t i = 0; i < l.size(); ++i) out.emplace_back(name + ("[" + std::to_string(i) + "]"), &l[i]);
  };
  if (m.fighter) {
    list("PunchCombo", m.fighter->PunchCombo);
    list("KickCombo", m.fighter->KickCombo);
    for (auto [name, d] : {std::pair{"JumpKickData", &m.fighter->JumpKickData},
                           {"GroundPunchData", &m.fighter->GroundPunchData},
                           {"GroundKickData", &m.fighter->GroundKickData}})
      if (!d->animTrigger.empty()) out.emplace_back(name, d);
  }
  if (m.opponent) {
    list("AttackList", m.opponent->AttackList);
    list("punchComboList", m.opponent->punchComboList);
    list("kickComboList", m.opponent->kickComboList);
  }
  return out;
}

TEST(FighterMoves, EveryBuildHasOneFileOnItsRosterSide) {
  const auto& moves = shipped();
  std::set<std::string> builds, files;
  for (const auto& f : std::filesystem::directory_iterator(kContent + "/rig/builds"))
    builds.insert(f.path().stem().string());
  for (const auto& [build, m] : moves) files.insert(build);
  EXPECT_EQ(files, builds);

  for (const auto& build : kFighters) {
    ASSERT_TRUE(moves.contains(build)) << build;
    const FighterMoves& m = moves.at(build);
    EXPECT_EQ(m.side, FighterSide::Fighter) << build;
    EXPECT_TRUE(m.fighter && !m.opponent) << build;
  }
  for (const auto& build : kOpponents) {
    ASSERT_TRUE(moves.contains(build)) << build;
    const FighterMoves& m = moves.at(build);
    EXPECT_EQ(m.side, FighterSide::Opponent) << build;
    EXPECT_TRUE(m.opponent && !m.fighter) << build;
  }
  // The rig's builds agree on the side and the name.
  for (const auto& [build, m] : moves) {
    std::ifstream in(kContent + "/rig/builds/" + build + ".json");
    auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j.at("side"), m.side == FighterSide::Fighter ? "fighter" : "opponent") << build;
    EXPECT_EQ(j.at("name"), m.name) << build;
  }
}

// An attack's duration is when the code makes the unit ready again: it should end about when
// the animation does, neither cutting it short nor leaving the unit standing idle mid-chain.
TEST(FighterMoves, EveryAttackLastsAsLongAsItsClip) {
  auto controller = loadAnimatorController(kContent + "/animation/fighter.controller.json", [](std::string_view name) {
    return std::shared_ptr<const AnimationClip>(
        loadAnimationClip(kContent + "/animation/clips/" + std::string(name) + ".clip.json"));
  });
  ASSERT_TRUE(controller);
  auto clipSeconds = [&](const std::string& trigger) {
    int p = controller->findParameter(trigger);
    for (int i : controller->anyStateTransitions()) {
      const auto& t = controller->transitions[static_cast<size_t>(i)];
      for (const auto& c : t.conditions)
        if (c.parameter == p && c.mode == ConditionMode::If) {
          const auto& s = controller->states[static_cast<size_t>(t.to)];
          return s.length() / std::abs(s.speed);
        }
    }
    ADD_FAILURE() << trigger << " leads to no state";
    return 0.0f;
  };
  for (const auto& [build, m] : shipped())
    for (const auto& [field, d] : attacksOf(m)) {
      float clip = clipSeconds(d->animTrigger);
      EXPECT_GE(d->duration, 0.85f * clip) << build << " " << field << " " << d->animTrigger;
      EXPECT_LE(d->duration, 1.1f * clip) << build << " " << field << " " << d->animTrigger;
    }
}

// Does the attack's box, in front of an attacker at the origin, touch a capsule of radius 0.3
// standing `distance` away, at height `y`?
bool reaches(const DamageObject& d, float distance, float y) {
  constexpr float kRadius = 0.3f;
  const float half = d.CollSize / 2;
  const bool inX = d.collDistance - half <= distance + kRadius && d.collDistance + half >= distance - kRadius;
  const bool inY = d.collHeight - half <= y && d.collHeight + half >= y;
  return inX && inY;
}

TEST(FighterMoves, HitVolumesReachAnOpponentAtFightingDistance) {
  for (const auto& [build, m] : shipped())
    for (const auto& [field, d] : attacksOf(m))
      for (float distance : {1.0f, 1.4f}) {
        SCOPED_TRACE(build + " " + field + " at " + std::to_string(distance));
        if (d->isGroundAttack) {
          EXPECT_TRUE(reaches(*d, distance, 0.2f)) << "reaches a body lying on the floor";
        } else if (field == "JumpKickData") {
          // Airborne: the box travels down with the jump, so it only needs to reach in x.
          EXPECT_TRUE(reaches(*d, distance, d->collHeight));
        } else {
          EXPECT_TRUE(reaches(*d, distance, 1.3f)) << "reaches the chest";
        }
      }
}

TEST(FighterMoves, OpponentsGrowHarderAlongTheUnlockOrder) {
  for (size_t i = 1; i < kOpponents.size(); ++i) {
    const auto &before = opponent(kOpponents[i - 1]), &now = opponent(kOpponents[i]);
    EXPECT_LE(now.attackInterval, before.attackInterval) << kOpponents[i];
    EXPECT_GE(now.MaxHp, before.MaxHp) << kOpponents[i];
  }
  // From five beaten on the templates' own values count: opponents 6 to 8 must outdo the last
  // step of the table (0.5 s, 100 hit points), each more than the one before.
  float interval = 0.5f;
  int hp = 100;
  for (size_t i = 5; i < kOpponents.size(); ++i) {
    const auto& o = opponent(kOpponents[i]);
    EXPECT_LT(o.attackInterval, interval) << kOpponents[i];
    EXPECT_GT(o.MaxHp, hp) << kOpponents[i];
    interval = o.attackInterval;
    hp = o.MaxHp;
  }
}

int total(const std::vector<DamageObject>& l) {
  int sum = 0;
  for (const auto& d : l) sum += d.damage;
  return sum;
}
float longestReach(const std::vector<DamageObject>& l) {
  float r = 0;
  for (const auto& d : l) r = std::max(r, d.collDistance + d.CollSize / 2);
  return r;
}

// What makes each one play differently, checked against the rest of its side.
TEST(FighterMoves, EachFighterPlaysItsOwnStyle) {
  for (const auto& other : kFighters) {
    SCOPED_TRACE(other);
    const auto& o = fighter(other);
    if (other != "mira") {
      EXPECT_GT(fighter("mira").KickCombo.size(), o.KickCombo.size()) << "Mira's kick chain";
    }
    if (other != "mira" && other != "dax") {
      EXPECT_LT(fighter("mira").PunchCombo[0].duration, o.PunchCombo[0].duration) << "Mira's quick punches";
    }
    if (other != "bo") {
      EXPECT_GT(total(fighter("bo").PunchCombo), total(o.PunchCombo)) << "Bo's heavy punches";
    }
    if (other != "suri") {
      EXPECT_GT(longestReach(fighter("suri").PunchCombo), longestReach(o.PunchCombo)) << "Suri's reach";
      EXPECT_LE(fighter("suri").PunchCombo.size() + fighter("suri").KickCombo.size(),
                o.PunchCombo.size() + o.KickCombo.size())
          << "Suri's fewer steps";
    }
    if (other != "dax") {
      EXPECT_GT(fighter("dax").GroundPunchData.damage, o.GroundPunchData.damage) << "Dax's ground punch";
      EXPECT_LT(total(fighter("dax").KickCombo), total(o.KickCombo)) << "Dax's weak kicks";
    }
    if (other != "yuna") {
      EXPECT_GT(fighter("yuna").JumpKickData.damage, o.JumpKickData.damage) << "Yuna's jump kick";
      EXPECT_GT(fighter("yuna").GroundKickData.damage, o.GroundKickData.damage) << "Yuna's ground kick";
    }
  }
  EXPECT_TRUE(fighter("bo").PunchCombo.back().knockDown) << "Bo's finisher knocks down";
  EXPECT_EQ(fighter("kai").PunchCombo.size(), 3u);
  EXPECT_EQ(fighter("kai").KickCombo.size(), 2u);
  EXPECT_EQ(fighter("dax").PunchCombo.size(), 3u);
  for (const auto& d : fighter("dax").PunchCombo) EXPECT_LE(d.duration, 0.45f) << "Dax's fast punches";
}

TEST(FighterMoves, EachOpponentPlaysItsOwnStyle) {
  const auto &ronin = opponent("ronin"), &tank = opponent("tank"), &viper = opponent("viper");
  EXPECT_FALSE(ronin.PickRandomAttack) << "Ronin's single attacks come in order";
  EXPECT_TRUE(viper.PickRandomAttack);
  for (const auto& name : kOpponents) {
    SCOPED_TRACE(name);
    const auto& o = opponent(name);
    if (name != "tank") {
      EXPECT_LT(tank.walkSpeed, o.walkSpeed) << "Tank walks slowest";
    }
    if (name != "viper" && name != "kestrel") {
      EXPECT_GE(viper.walkSpeed, o.walkSpeed) << "Viper walks fast";
    }
    if (name != "shade" && name != "grandmaster") {
      EXPECT_GT(opponent("shade").punchComboList.size(), o.punchComboList.size()) << "Shade's punch combo";
      EXPECT_GE(opponent("shade").kickComboList.size(), o.kickComboList.size()) << "Shade's kick combo";
    }
    EXPECT_EQ(o.canDefendDuringAttack, name == "kestrel" || name == "grandmaster");
  }
  bool knockDownKick = false;
  for (const auto& d : tank.AttackList) knockDownKick = knockDownKick || (d.knockDown && d.animTrigger.starts_with("Kick"));
  EXPECT_TRUE(knockDownKick) << "Tank's knock-down kick";
  EXPECT_GT(total(tank.AttackList) / tank.AttackList.size(), total(ronin.AttackList) / ronin.AttackList.size())
      << "Tank hits harder";
  EXPECT_EQ(opponent("monk").defendChance, 35);
  EXPECT_EQ(opponent("brute").attackInterval, 0.45f);
  EXPECT_EQ(opponent("brute").MaxHp, 120);
  EXPECT_EQ(opponent("kestrel").attackInterval, 0.4f);
  EXPECT_EQ(opponent("kestrel").MaxHp, 130);
  EXPECT_EQ(opponent("grandmaster").attackInterval, 0.35f);
  EXPECT_EQ(opponent("grandmaster").MaxHp, 150);
}

// --- Bad files ---------------------------------------------------------------------------------

const TriggerNames kTriggers = {"Punch1", "Kick1", "JumpKick", "GroundPunch"};

/// An attack's JSON; `fields` replace or add values (given as JSON text), in this order.
std::string attack(const std::string& trigger = "Punch1", std::vector<std::pair<std::string, std::string>> fields = {}) {
  std::vector<std::pair<std::string, std::string>> all = {{"animTrigger", '"' + trigger + '"'}, {"damage", "3"},
                                                          {"duration", "0.4"},  {"CollSize", "0.8"},
                                                          {"collDistance", "0.8"}, {"collHeight", "1.3"}};
  for (auto& f : fields) {
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& a) { return a.first == f.first; });
    if (it != all.end())
      it->second = f.second;
    else
      all.push_back(f);
  }
  std::string out = "{";
  for (const auto& [key, value] : all) out += (out.size() > 1 ? ", \"" : "\"") + key + "\": " + value;
  return out + "}";
}

std::string fighterFile(const std::string& block) {
  return R"({"name": "Bo", "side": "fighter", "fighter": {"MaxHp": 100, "PunchCombo": [)" + block + "]}}";
}

std::string goodFighter(const std::string& punches = attack() + ", " + attack() + ", " + attack(),
                        const std::string& more = "") {
  return R"({"name": "Bo", "side": "fighter", "fighter": {"MaxHp": 100, "PunchCombo": [)" + punches +
         R"(], "KickCombo": [)" + attack("Kick1") + "]" + more + "}}";
}

std::string goodOpponent(const std::string& more = "") {
  return R"({"name": "Monk", "side": "opponent", "opponent": {"MaxHp": 90, "attackInterval": 0.6, "AttackList": [)" +
         attack() + "]" + more + "}}";
}

TEST(FighterMoves, SmallestFilesOfEachSideLoadWithTheComponentsDefaults) {
  std::string error;
  auto f = parseFighterMoves(goodFighter(), "content/fighters/bo.json", kTriggers, error);
  ASSERT_TRUE(f) << error;
  EXPECT_EQ(f->build, "bo");
  EXPECT_EQ(f->name, "Bo");
  ASSERT_TRUE(f->fighter);
  EXPECT_EQ(f->fighter->PunchCombo.size(), 3u);
  EXPECT_EQ(f->fighter->PunchCombo[2].CollSize, 0.8f);
  EXPECT_EQ(f->fighter->PunchCombo[2].comboResetTime, 0.5f);
  EXPECT_TRUE(f->fighter->JumpKickData.animTrigger.empty()) << "left out: not available";
  EXPECT_EQ(f->fighter->walkSpeed, 3.0f);

  auto o = parseFighterMoves(goodOpponent(R"(, "defendChance": 35, "PickRandomAttack": true)"),
                             "content/fighters/monk.json", kTriggers, error);
  ASSERT_TRUE(o) << error;
  ASSERT_TRUE(o->opponent);
  EXPECT_EQ(o->side, FighterSide::Opponent);
  EXPECT_EQ(o->opponent->defendChance, 35);
  EXPECT_TRUE(o->opponent->PickRandomAttack);
  EXPECT_EQ(o->opponent->walkBackwardSpeed, 1.2f);
  EXPECT_TRUE(o->opponent->kickComboList.empty());
}

TEST(FighterMoves, BadFilesAreRefusedNamingTheFileAndTheFirstBadField) {
  std::string deep = R"({"name": "Bo", "side": "fighter", "fighter": )" + std::string(10000, '[') +
                     std::string(10000, ']') + "}";
  const struct {
    const char* what;
    std::string text;
    const char* error;
  } cases[] = {
      {"empty trigger", goodFighter(attack() + ", " + attack() + ", " + attack("")),
       "fighter.PunchCombo[2].animTrigger is empty"},
      {"unknown trigger", goodFighter(attack("Punch9")),
       R"(fighter.PunchCombo[0].animTrigger "Punch9" is not a trigger of the fighter controller)"},
      {"zero CollSize", goodFighter(attack("Punch1", {{"CollSize", "0"}})),
       "fighter.PunchCombo[0].CollSize is 0, must be above 0"},
      {"negative damage", goodFighter(attack("Punch1", {{"damage", "-2"}})),
       "fighter.PunchCombo[0].damage is -2, outside 0..1000"},
      {"zero duration", goodFighter(attack("Punch1", {{"duration", "0"}})),
       "fighter.PunchCombo[0].duration is 0, must be above 0"},
      {"defendChance above 100", goodOpponent(R"(, "defendChance": 150)"),
       "opponent.defendChance is 150, outside 0..100"},
      {"unknown key in an attack", goodFighter(attack("Punch1", {{"knockdown", "true"}})),
       "fighter.PunchCombo[0].knockdown is not a known key"},
      {"unknown key in a block", goodOpponent(R"(, "attackIntervall": 1)"), "opponent.attackIntervall is not a known key"},
      {"unknown key at the top", R"({"name": "Bo", "side": "fighter", "colour": 1})", "colour is not a known key"},
      {"the other side's block", goodFighter().insert(1, R"("opponent": {}, )"), "opponent is not a known key"},
      {"wrong type of a number", goodOpponent(R"(, "walkSpeed": "fast")"), "opponent.walkSpeed must be a number"},
      {"fraction for a whole number", goodFighter(attack("Punch1", {{"damage", "2.5"}})),
       "fighter.PunchCombo[0].damage must be a whole number"},
      {"wrong type of a flag", goodOpponent(R"(, "PickRandomAttack": 1)"), "opponent.PickRandomAttack must be true or false"},
      {"wrong type of a list", goodOpponent(R"(, "kickComboList": {})"), "opponent.kickComboList must be a list of attacks"},
      {"wrong type of an attack", fighterFile("3"), "fighter.PunchCombo[0] must be an object"},
      {"missing field of an attack", fighterFile(R"({"animTrigger": "Punch1", "damage": 1, "duration": 0.4})"),
       "fighter.PunchCombo[0].CollSize is missing"},
      {"empty chain", goodFighter(""), "fighter.PunchCombo is empty"},
      {"missing chain", fighterFile(attack()), "fighter.KickCombo is missing"},
      {"ground attack that cannot hit the ground", goodFighter(attack(), R"(, "GroundPunchData": )" + attack("GroundPunch")),
       "fighter.GroundPunchData.isGroundAttack must be true for a ground attack"},
      {"missing side", R"({"name": "Bo", "fighter": {}})", "side is missing"},
      {"unknown side", R"({"name": "Bo", "side": "player"})", R"(side is "player", must be "fighter" or "opponent")"},
      {"missing side block", R"({"name": "Bo", "side": "opponent"})", "opponent is missing"},
      {"a key named twice", goodOpponent(R"(, "MaxHp": 5)"), R"(names the key "MaxHp" twice in one object)"},
      {"malformed JSON", "{\"name\": \"Bo\",\n  \"side\": fighter}", "not JSON: parse error at line 2, column 12"},
      {"empty file", "", "not JSON: parse error at line 1, column 1"},
      {"not an object", "[]", "the file must be an object"},
      {"deep nesting", deep, "not JSON: nested deeper than 16 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(parseFighterMoves(c.text, "content/fighters/bo.json", kTriggers, error));
    EXPECT_THAT(error, StartsWith("content/fighters/bo.json: "));
    EXPECT_THAT(error, HasSubstr(c.error));
  }
}

TEST(FighterMoves, FolderLoaderNamesTheBadFileAndNeedsTheControllersTriggers) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() + "/animation");
  std::filesystem::create_directories(dir.path() + "/fighters");
  auto write = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
  std::string error;

  EXPECT_FALSE(loadFighterMovesFolder(dir.path(), error));
  EXPECT_THAT(error, HasSubstr("fighter.controller.json: cannot be read"));

  std::filesystem::copy_file(kContent + "/animation/fighter.controller.json",
                             dir.path() + "/animation/fighter.controller.json");
  EXPECT_FALSE(loadFighterMovesFolder(dir.path(), error));
  EXPECT_THAT(error, HasSubstr("has no moves files"));

  write(dir.path() + "/fighters/bo.json", goodFighter());
  write(dir.path() + "/fighters/monk.json", goodOpponent());
  auto both = loadFighterMovesFolder(dir.path(), error);
  ASSERT_TRUE(both) << error;
  EXPECT_EQ(both->size(), 2u);
  EXPECT_TRUE(both->at("monk").opponent);

  write(dir.path() + "/fighters/monk.json", goodOpponent(R"(, "defendChance": -1)"));
  EXPECT_FALSE(loadFighterMovesFolder(dir.path(), error));
  EXPECT_EQ(error, dir.path() + "/fighters/monk.json: opponent.defendChance is -1, outside 0..100");
}

}  // namespace
}  // namespace qv::test
