// The battle's pause overlay: the fight dimmed behind a panel "PAUSED" with the buttons "Resume"
// and "Home". Hidden until the round clock pauses the game.
#pragma once

#include <string_view>

#include "platform/engine.h"

namespace qv::content {

inline constexpr std::string_view kPauseOverlayTemplate = "PauseOverlay";
inline constexpr std::string_view kResumeButton = "Resume";
inline constexpr std::string_view kHomeButton = "Home";
/// Opens and closes the training lab; shown in training only.
inline constexpr std::string_view kLabButton = "Lab";

/// Registers "PauseOverlay" (a canvas of its own, drawn over the HUD).
void registerPauseOverlay(Engine& engine);

}  // namespace qv::content
