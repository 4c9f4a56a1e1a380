// The controls page (game/ui/controls_panel.h) as a panel: a title, one row per action with its
// keys and pad buttons, "Reset" and "Back". The settings panel opens it with openControlsPanel.
#pragma once

#include <functional>

#include "platform/engine.h"

class ControlsPanel;

namespace qv::content {

/// Builds the panel "ControlsPanel" under `canvas` (a canvas object or anything below one),
/// with its ControlsPanel component, and returns it.
GameObject& buildControlsPanel(Engine& engine, Transform& canvas);

/// Opens the page over everything: a canvas of its own ("ControlsPage") that dims what is
/// below and catches its taps, removed when the page closes; `onClose` runs then.
ControlsPanel& openControlsPanel(Engine& engine, std::function<void()> onClose = {});

/// Registers the scene "Controls": the page on the arena's colours, for trying it alone.
void registerControlsScene(Engine& engine);

}  // namespace qv::content
