// The "level" kind of the --trace stream: one line per step of a level of waves.
//   {"frame":N,"kind":"level","event":E,"level":L,"wave":W}
// L is the level played; W counts the level's waves from 1 (for "level_complete" the last wave,
// for "player_died" the wave being fought).
#pragma once

#include <string_view>

/// What happened: E in the line above.
enum class LevelEvent { WaveStart, WaveClear, LevelComplete, PlayerDied };

/// The event's name in the trace ("wave_start", "wave_clear", "level_complete", "player_died").
std::string_view levelEventName(LevelEvent event);

/// Writes one level line when tracing is on.
void traceLevel(LevelEvent event, int level, int wave);
