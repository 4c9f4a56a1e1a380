// Showing and hiding a pop-up panel of the menus: through its UIController when it has one (the
// panel pops in and shrinks away), otherwise by activating or deactivating its object.
#pragma once

#include "platform/engine.h"

namespace Wux {

/// Shows the panel; nothing for none.
void showPanel(qv::GameObject* panel);
/// Hides the panel; nothing for none.
void hidePanel(qv::GameObject* panel);

}  // namespace Wux
