// "Game": one round of a battle. The arena, the camera following the player, the spawn point and
// the opponent's loader, the HUD with the touch controls, the pause overlay, the result popup,
// the battle controller and the scene's state controller, the music and the ad banner.
#pragma once

#include "platform/engine.h"

namespace qv::content {

inline constexpr const char* kBattleScene = "Game";

void registerBattleScene(Engine& engine);

}  // namespace qv::content
