#include "game/ui/panel_visibility.h"

#include "game/ui/ui_controller.h"

namespace Wux {

void showPanel(qv::GameObject& panel) {
  if (UIController* animated = panel.getComponent<UIController>()) {
    animated->Show();
  } else {
    panel.setActive(true);
  }
}

void hidePanel(qv::GameObject& panel) {
  if (UIController* animated = panel.getComponent<UIController>()) {
    animated->Hide();
  } else {
    panel.setActive(false);
  }
}

}  // namespace Wux
