// The fighter-selection panel of the main screen: a scrolling list of the roster two to a row
// ("Row<i>", halves "Cell0" and "Cell1"), the preview of the highlighted character, the coin
// balance, the action button "Action" and the close button "Close". Hidden until opened.
#pragma once

#include "platform/engine.h"

namespace Wux {
class Characters;
class fl_MainMenu;
class playerSelectionUI;
}  // namespace Wux

namespace qv::content {

inline constexpr const char* kSelectionPanel = "SelectionPanel";

/// Builds the panel under `parent` (a canvas or one of its elements), wired to the roster and
/// the main menu; the caller hands it the coins screen (inAppUIRef).
Wux::playerSelectionUI& buildSelectionPanel(Engine& engine, Transform& parent, Wux::Characters& characters,
                                            Wux::fl_MainMenu& menu);

}  // namespace qv::content
