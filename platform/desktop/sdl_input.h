// Keyboard and game controller events of SDL turned into the engine's input.
#pragma once

#include "platform/input.h"

union SDL_Event;

namespace qv {

class Engine;

/// Feeds one SDL event to the engine's input; opens game controllers as they are plugged in.
/// Pad buttons: 0 south (A), 1 east (B), 2 west (X), 3 north (Y), 4/5 shoulders, 6 back,
/// 7 start; the left stick feeds the two joypad axes.
void feedSdlInput(Engine& engine, const SDL_Event& event);

/// Opens the game controller subsystem and every pad already plugged in.
void openSdlControllers();

/// The key of an SDL key code, or Unknown.
Key keyFromSdl(int sdlKeycode);

}  // namespace qv
