#include "content/templates/fighter_data.h"

#include <cctype>
#include <map>
#include <memory>
#include <string>

#include "game/combat/enemy/enemy_actions.h"
#include "game/combat/units/fighter_moves.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/player_combat.h"
#include "game/combat/units/player_movement.h"

namespace qv::content {
namespace {

/// The moves of every build, kept with the engine's resources; empty after a failed read.
struct MovesLibrary {
  std::map<std::string, FighterMoves, std::less<>> byBuild;
};

}  // namespace

const FighterMoves* fighterMovesFor(Engine& engine, const std::string& contentFolder, std::string_view build) {
  auto library = engine.resources().find<MovesLibrary>("FighterMoves");
  if (!library) {
    library = std::make_shared<MovesLibrary>();
    std::string error;
    if (auto loaded = loadFighterMovesFolder(contentFolder, error))
      library->byBuild = std::move(*loaded);
    else
      logError("Fighter moves could not be read: " + error);
    engine.resources().add("FighterMoves", library);
  }
  // Builds are named "Kai" in code and "kai" on disk.
  std::string key(build);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = library->byBuild.find(key);
  return it == library->byBuild.end() ? nullptr : &it->second;
}

void applyPlayerMoves(const PlayerSideMoves& m, PlayerCombat& combat, PlayerMovement& movement, HealthSystem& health) {
  combat.PunchCombo = m.PunchCombo;
  combat.KickCombo = m.KickCombo;
  combat.JumpKickData = m.JumpKickData;
  combat.GroundPunchData = m.GroundPunchData;
  combat.GroundKickData = m.GroundKickData;
  combat.hitZRange = m.hitZRange;
  combat.KnockdownTimeout = m.KnockdownTimeout;
  combat.knockdownVoiceSFX = m.knockdownVoiceSFX;
  combat.hitVoiceSFX = m.hitVoiceSFX;
  combat.DeathVoiceSFX = m.DeathVoiceSFX;
  combat.defenceHitSFX = m.defenceHitSFX;
  movement.walkSpeed = m.walkSpeed;
  movement.ZSpeed = m.ZSpeed;
  movement.JumpForce = m.JumpForce;
  movement.jumpUpVoice = m.jumpUpVoice;
  movement.jumpLandVoice = m.jumpLandVoice;
  health.MaxHp = m.MaxHp;
  health.CurrentHp = m.MaxHp;
}

void applyOpponentMoves(const OpponentSideMoves& m, EnemyActions& actions, HealthSystem& health) {
  actions.AttackList = m.AttackList;
  actions.punchComboList = m.punchComboList;
  actions.kickComboList = m.kickComboList;
  actions.PickRandomAttack = m.PickRandomAttack;
  actions.hitZRange = m.hitZRange;
  actions.defendChance = m.defendChance;
  actions.canDefendDuringAttack = m.canDefendDuringAttack;
  actions.attackRangeDistance = m.attackRangeDistance;
  actions.walkSpeed = m.walkSpeed;
  actions.walkBackwardSpeed = m.walkBackwardSpeed;
  actions.attackInterval = m.attackInterval;
  actions.KnockdownTimeout = m.KnockdownTimeout;
  actions.hitRecoveryTime = m.hitRecoveryTime;
  actions.standUpTime = m.standUpTime;
  health.MaxHp = m.MaxHp;
  health.CurrentHp = m.MaxHp;
}

}  // namespace qv::content
