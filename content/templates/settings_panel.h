// The main screen's settings panel: the switches "Sound" and "Music", the buttons "Rate",
// "Feedback" and "Share", and "Close". Hidden until the menu's settings button shows it.
#pragma once

#include "platform/engine.h"

namespace Wux {
class fl_settings;
}

namespace qv::content {

inline constexpr const char* kSettingsPanel = "SettingsPanel";

Wux::fl_settings& buildSettingsPanel(Engine& engine, Transform& parent);

}  // namespace qv::content
