// The game's sound and music switches as the audio player reads them.
#pragma once

#include <optional>

/// True while sound effects may play: the game state's sound switch.
bool soundSwitchOn();
/// True while music may play: the game state's music switch.
bool musicSwitchOn();

/// Forces the switches (tests, tools) until the next call or resetAllSingletons(); none lets
/// the game's own switch decide again.
void overrideSoundSwitches(std::optional<bool> sound, std::optional<bool> music);
