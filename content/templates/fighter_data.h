// Every build's own moves (content/fighters/<build>.json) copied onto the fighter's components.
#pragma once

#include <string_view>

#include "platform/engine.h"

class EnemyActions;
class HealthSystem;
class PlayerCombat;
class PlayerMovement;
struct FighterMoves;
struct OpponentSideMoves;
struct PlayerSideMoves;

namespace qv::content {

/// The moves of a build, read once per engine from the content folder; none for an unknown
/// build or when the folder could not be read (that is one error line, naming the file and the
/// field).
const FighterMoves* fighterMovesFor(Engine& engine, const std::string& contentFolder, std::string_view build);

void applyPlayerMoves(const PlayerSideMoves& moves, PlayerCombat& combat, PlayerMovement& movement, HealthSystem& health);
void applyOpponentMoves(const OpponentSideMoves& moves, EnemyActions& actions, HealthSystem& health);

}  // namespace qv::content
