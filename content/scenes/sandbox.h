// "Sandbox": the fight on its own. The arena, the player's fighter on the touch controls, one
// opponent with its AI on, pickups and breakable props; when a side dies the scene starts again.
#pragma once

#include "platform/engine.h"

namespace qv::content {

inline constexpr const char* kSandboxScene = "Sandbox";

void registerSandbox(Engine& engine);

}  // namespace qv::content
