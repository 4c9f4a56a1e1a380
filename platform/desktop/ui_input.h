// SDL events for the UI: the mouse as pointer 0, fingers as the pointers after it, the wheel,
// Escape (and the phone's back key) as the back gesture, and the drawable's size as the screen.
#pragma once

#include "platform/ui.h"
#include "platform/ui_system.h"

union SDL_Event;
struct SDL_Window;

namespace qv {

/// Feeds one SDL event to the UI; the window calls it for every event it polls. True when the
/// UI took the event: every mouse and finger event, and Escape while an alert is up. Mouse
/// events that SDL made from touches (and the reverse) are ignored, so a finger is one pointer.
bool feedUiEvent(UiSystem& ui, const SDL_Event& event);

/// Sets the UI's screen to the window's drawable size (call after opening the window).
void syncUiScreen(UiSystem& ui, SDL_Window* window);

}  // namespace qv
