// Showing and hiding the main screen's panels: with their slide-in animation when the panel
// carries one, by plain activation otherwise.
#pragma once

#include "platform/engine.h"

namespace Wux {

void showPanel(qv::GameObject& panel);
void hidePanel(qv::GameObject& panel);

}  // namespace Wux
