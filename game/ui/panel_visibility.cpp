#include "game/ui/panel_visibility.h"

namespace Wux {

void showPanel(qv::GameObject& panel) { panel.setActive(true); }

void hidePanel(qv::GameObject& panel) { panel.setActive(false); }

}  // namespace Wux
