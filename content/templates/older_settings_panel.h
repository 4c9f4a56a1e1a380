// The settings panel of the older main screen: the music and sound switches ("Music", "Sound")
// and "Close".
#pragma once

#include "game/ui/older_settings.h"
#include "platform/engine.h"

namespace qv::content {

/// Builds the panel under `canvas`, hidden, as an animated panel.
Wux::Settings& buildOlderSettingsPanel(Engine& engine, Transform& canvas);

}  // namespace qv::content
