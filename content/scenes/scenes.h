// The game's scenes and templates, registered by name on an engine.
#pragma once

#include "platform/engine.h"

namespace qv::content {

/// Registers every scene ("FL-MainScreen", "Game", ...) and template of the game.
void registerAll(Engine& engine);

}  // namespace qv::content
