// The on-screen controls of a fight: one stick bottom-left, punch, kick, jump and defend buttons
// bottom-right, and the desktop's bridge that works them from the keyboard and a pad. With the
// setting input.profile=phone the controls are sized for a thumb and there is no bridge.
#pragma once

#include <string_view>

#include "platform/engine.h"

namespace qv::content {

inline constexpr std::string_view kTouchScreenControlsTemplate = "TouchScreenControls";

/// Builds the screen "TouchScreenControls" (its own canvas, stretched over its parent or the
/// screen) under `parent`. The screen manager shows and hides it by name.
GameObject& buildTouchScreenControls(Engine& engine, Transform* parent = nullptr);

}  // namespace qv::content
