// The fight's templates: the fighters and the on-screen touch controls.
#pragma once

#include <string_view>

#include "platform/engine.h"

namespace qv::content {

/// The player's fighter ("PlayerFighter") and the opponent ("EnemyFighter").
inline constexpr std::string_view kPlayerFighterTemplate = "PlayerFighter";
inline constexpr std::string_view kEnemyFighterTemplate = "EnemyFighter";

/// Registers the fighter templates, the hit, block and dust effects they spawn, and the
/// "TouchScreenControls" screen.
void registerCombatTemplates(Engine& engine);

enum class FighterSide { Player, Enemy };

/// Where a fighter's attacks and tuning come from: its build's data file, or the small built-in
/// set with the components' own defaults (tests of the components rely on those).
enum class FighterMovesSource { OwnData, BuiltIn };

/// Builds a fighter from the shared rig in the proportions and look of the build named
/// `buildName`: a root with the unit's components on its side's tag and layer, and a child
/// "Model" with the rig, its animator and the unit animator. None when the animation content
/// cannot be loaded.
GameObject* buildFighter(Engine& engine, FighterSide side, std::string_view buildName,
                         FighterMovesSource moves = FighterMovesSource::OwnData);

}  // namespace qv::content
