// The level grid of the older main screen: a pop-up with the 50 level buttons "Level1" …
// "Level50" in five rows of ten, locked until LevelManager relabels the allowed ones, and "Close".
#pragma once

#include "game/ui/level_manager.h"
#include "platform/engine.h"

namespace qv::content {

/// The sprite of a level button that the player may not start yet.
inline constexpr const char* kLockedLevelSprite = "level-locked";

/// Builds the grid under `canvas`, hidden, as an animated panel; each level button calls
/// loadGame with its number. The caller sets the manager's powerUI.
Wux::LevelManager& buildLevelGrid(Engine& engine, Transform& canvas);

}  // namespace qv::content
