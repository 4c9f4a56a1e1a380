// One template per roster entry, so the main screen can name any fighter and opponent:
// "Fighter1" … "Fighter6" for the player's side and "Opponent1" … "Opponent8" for the other,
// each id built with its own look and moves.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace qv::content {

/// Build names by roster id (index 0 is id 1), in the roster's order.
inline constexpr std::array<std::string_view, 6> kRosterFighters = {"Kai", "Mira", "Bo", "Suri", "Dax", "Yuna"};
inline constexpr std::array<std::string_view, 8> kRosterOpponents = {"Ronin", "Tank",  "Viper", "Monk",
                                                                     "Shade", "Brute", "Kestrel", "Grandmaster"};

/// "Fighter<id>" and "Opponent<id>".
std::string fighterTemplateName(int charId);
std::string opponentTemplateName(int charId);

/// Registers the templates of every roster fighter and opponent.
void registerRosterTemplates(Engine& engine);

}  // namespace qv::content
