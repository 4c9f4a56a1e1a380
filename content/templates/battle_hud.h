// The battle's screen: the two health bars meeting at the round clock, the portraits, the round
// stars, the centre label, the pause button, the on-screen controls, the game-over screen and
// the full-screen fader, with the screen manager that switches them.
#pragma once

#include <string_view>

#include "platform/engine.h"

namespace qv::content {

inline constexpr std::string_view kBattleHUDTemplate = "BattleHUD";

/// The objects of the battle's screen that others look up by name.
namespace BattleHUDNames {
inline constexpr std::string_view PlayerBar = "PlayerBar";        // HealthBar of the player
inline constexpr std::string_view EnemyBar = "EnemyBar";          // HealthBar of the opponent
inline constexpr std::string_view PlayerHealth = "PlayerHealth";  // the player's slider
inline constexpr std::string_view EnemyHealth = "EnemyHealth";    // the opponent's slider
inline constexpr std::string_view EnemyName = "EnemyName";        // text: the opponent's name
inline constexpr std::string_view PlayerName = "PlayerName";      // text: the player's name
inline constexpr std::string_view PlayerPortrait = "PlayerPortrait";  // image + HUDPlayerPortrait
inline constexpr std::string_view EnemyPortrait = "EnemyPortrait";    // image
inline constexpr std::string_view PlayerStars = "PlayerStars";    // children PlayerStar1..3 (images)
inline constexpr std::string_view EnemyStars = "EnemyStars";      // children EnemyStar1..3 (images)
inline constexpr std::string_view RoundClock = "RoundClock";      // text: the round's seconds
inline constexpr std::string_view CenterLabel = "CenterLabel";    // text: "Round 1", "Times UP!"
inline constexpr std::string_view Pause = "Pause";                // button
inline constexpr std::string_view GameOver = "GameOver";          // screen with GameOverScrn
inline constexpr std::string_view Fader = "Fader";                // full-screen image with UIFader
}  // namespace BattleHUDNames

/// Builds the battle's screen: a canvas stretched over the screen with its UIManager; the
/// screens "TouchScreenControls" (shown) and "GameOver" (hidden). It opens covered by the
/// fader, which the first ShowMenu (the input manager's, for the touch controls) fades away.
GameObject& buildBattleHUD(Engine& engine);

/// Registers the template "BattleHUD".
void registerBattleHUD(Engine& engine);

}  // namespace qv::content
