// Every fighter's and opponent's moves as data: one file per build in content/fighters/, read
// into plain records named after the component fields they configure. A file holds the block
// of the side its build is used on; nothing here touches a component, the copy onto the
// combat and movement components is the caller's.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/combat/units/damage_object.h"

/// The side a build is used on: the player's fighters or the computer's opponents.
enum class FighterSide { Fighter, Opponent };

/// The player's side: the values of the player's combat, movement and health components.
/// A default-constructed record has the components' own defaults and no attacks.
struct PlayerSideMoves {
  std::vector<DamageObject> PunchCombo;  // step 0 first; at least one step
  std::vector<DamageObject> KickCombo;   // at least one step
  DamageObject JumpKickData;             // an empty trigger: not available
  DamageObject GroundPunchData;
  DamageObject GroundKickData;
  float hitZRange = 2.0f;
  float KnockdownTimeout = 0;
  float walkSpeed = 3.0f;
  float ZSpeed = 1.5f;
  float JumpForce = 8.0f;
  int MaxHp = 20;
  std::string knockdownVoiceSFX;
  std::string hitVoiceSFX;
  std::string DeathVoiceSFX;
  std::string defenceHitSFX;
  std::string jumpUpVoice;
  std::string jumpLandVoice;
};

/// The opponent's side: the values of the enemy's actions and health components.
struct OpponentSideMoves {
  std::vector<DamageObject> AttackList;  // single attacks; at least one
  std::vector<DamageObject> punchComboList;
  std::vector<DamageObject> kickComboList;
  bool PickRandomAttack = false;
  float hitZRange = 2.0f;
  float defendChance = 0;  // percent
  bool canDefendDuringAttack = false;
  float attackRangeDistance = 1.4f;
  float walkSpeed = 1.95f;
  float walkBackwardSpeed = 1.2f;
  float attackInterval = 1.2f;
  float KnockdownTimeout = 0;
  float hitRecoveryTime = 0.4f;
  float standUpTime = 1.1f;
  int MaxHp = 20;
};

/// One build's moves: exactly one of the two blocks is set, the one of `side`.
struct FighterMoves {
  std::string build;  // the file's name without ".json": the rig build it belongs to
  std::string name;   // display name
  FighterSide side = FighterSide::Fighter;
  std::optional<PlayerSideMoves> fighter;
  std::optional<OpponentSideMoves> opponent;
};

/// Animator triggers an attack may name.
using TriggerNames = std::set<std::string, std::less<>>;

/// The trigger parameters of an animator controller file (content/animation/fighter.controller.json);
/// none, with `error` set, when it cannot be read.
std::optional<TriggerNames> loadControllerTriggers(const std::string& path, std::string& error);

/// Reads and checks one moves file. `source` names it in errors and gives the build name
/// (its file name without ".json"). On a fault: none, and `error` is "<source>: <what>", naming
/// the first bad field ("fighter.PunchCombo[2].animTrigger is empty") or, for text that is not
/// JSON, the line and column.
std::optional<FighterMoves> parseFighterMoves(std::string_view text, const std::string& source,
                                              const TriggerNames& triggers, std::string& error);
std::optional<FighterMoves> loadFighterMoves(const std::string& path, const TriggerNames& triggers,
                                             std::string& error);

/// Every "*.json" of `<contentDir>/fighters`, by build, checked against the triggers of
/// `<contentDir>/animation/fighter.controller.json`. The first bad file makes it none.
std::optional<std::map<std::string, FighterMoves, std::less<>>> loadFighterMovesFolder(const std::string& contentDir,
                                                                                       std::string& error);
