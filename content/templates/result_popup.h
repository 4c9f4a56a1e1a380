// The battle's result popup "WinLosePopUp": a shade over the fight, a panel with the won, lost
// and tied banners, three stars, and the buttons "Next", "Share", "Rematch" and "Home".
#pragma once

#include <string_view>

#include "platform/engine.h"

namespace qv::content {

inline constexpr std::string_view kWinLosePopUpTemplate = "WinLosePopUp";
/// The popup's button back to the main screen.
inline constexpr std::string_view kResultHomeButton = "Home";

/// Builds the popup (its own canvas over its parent or the screen) with a WinLosePopUp wired to
/// its banners, stars and buttons. It is built shown; the battle hides it when the round starts.
GameObject& buildResultPopup(Engine& engine, Transform* parent = nullptr);

/// Registers the "WinLosePopUp" template.
void registerResultPopup(Engine& engine);

}  // namespace qv::content
