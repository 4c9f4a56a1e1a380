#include "game/ui/panel_visibility.h"

#include "game/ui/ui_controller.h"

namespace Wux {

void showPanel(qv::GameObject* panel) {
  if (!panel) return;
  if (UIController* c = panel->getComponent<UIController>()) {
    c->Show();
  } else {
    panel->setActive(true);
  }
}

void hidePanel(qv::GameObject* panel) {
  if (!panel) return;
  // An inactive panel is hidden already; its controller would not run the hide.
  if (!panel->activeSelf()) return;
  if (UIController* c = panel->getComponent<UIController>()) {
    c->Hide();
  } else {
    panel->setActive(false);
  }
}

}  // namespace Wux
