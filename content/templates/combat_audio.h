// The fight's sound table: the names the combat code and the clips' events play, each on the
// synthesised clips of content/sounds/.
#pragma once

#include <string_view>

#include "platform/engine.h"

namespace qv::content {

inline constexpr std::string_view kCombatAudioTemplate = "AudioPlayer";

/// Registers "AudioPlayer": an object with the audio player and its table.
void registerCombatAudio(Engine& engine);

}  // namespace qv::content
