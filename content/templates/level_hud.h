// The level mode's screen: the battle's health bars, pause button and game-over screen (with a
// Home button here), the wave counter where the battle has its clock, the level's name, the "GO"
// hint that shows the way on once a wave is cleared, and the "LevelComplete" screen with its
// Next, Replay and Home buttons.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine.h"

class EnemyWaveSystem;

namespace qv::content {

inline constexpr std::string_view kLevelHUDTemplate = "LevelHUD";

/// The objects of the level's screen that others look up by name.
namespace LevelHUDNames {
inline constexpr std::string_view LevelComplete = "LevelComplete";  // screen
inline constexpr std::string_view Next = "Next";                    // buttons on it
inline constexpr std::string_view Replay = "Replay";
inline constexpr std::string_view Home = "Home";                    // also on the game-over screen
inline constexpr std::string_view Summary = "Summary";              // its text: what was cleared
inline constexpr std::string_view WaveCounter = "RoundClock";       // text: "1/3"
inline constexpr std::string_view LevelTitle = "LevelTitle";        // text: "LEVEL 3"
inline constexpr std::string_view GoHint = "GoHint";                // image with HandPointer
}  // namespace LevelHUDNames

/// Builds the level's screen for level `number` called `name`, its counter following `waves`.
GameObject& buildLevelHUD(Engine& engine, int number, const std::string& name, EnemyWaveSystem& waves);

}  // namespace qv::content
