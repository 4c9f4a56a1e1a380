// "MainScreen": the main screen of the older level flow. The menu (play, settings, rate us, the
// feedback mail, coins, a rewarded video), the level grid, the power-up panel, the settings
// panel, the coins screen and the loading overlay.
#pragma once

#include "platform/engine.h"

namespace qv::content {

inline constexpr const char* kOlderMainScreen = "MainScreen";

void registerOlderMainScreen(Engine& engine);

}  // namespace qv::content
