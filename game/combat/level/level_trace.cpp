/*
 * Turns a level event into its trace name and, with tracing on, emits it with the level and wave
 * numbers.
 */
#include "game/combat/level/level_trace.h"

#include <cstdint>
#include <string>

#include "platform/trace.h"

std::string_view levelEventName(LevelEvent event) {
  switch (event) {
    case LevelEvent::WaveStart: return "wave_start";
    case LevelEvent::WaveClear: return "wave_clear";
    case LevelEvent::LevelComplete: return "level_complete";
    case LevelEvent::PlayerDied: return "player_died";
  }
  // Reached only by a value outside the enum, such as a cast integer; each named event returns
  // above.
  return "unknown";
}

void traceLevel(LevelEvent event, int level, int wave) {
  if (!qv::trace::enabled()) return;
  qv::trace::emit("level", {{"event", std::string(levelEventName(event))},
                            {"level", static_cast<std::int64_t>(level)},
                            {"wave", static_cast<std::int64_t>(wave)}});
}
