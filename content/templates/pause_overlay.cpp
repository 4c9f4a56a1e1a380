#include "content/templates/pause_overlay.h"

#include <string>

#include "content/templates/ui_pieces.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

void button(Engine& engine, Transform& panel, std::string_view name, const char* text, std::string_view sprite,
            float y) {
  GameObject& o = uiElement(engine, panel, name, {300, 78}, {0, y});
  slicedPlate(o, sprite, Color::hex(0xe0482b));
  o.addComponent<Button>();
  caption(engine, o.transform(), text, 32);
}

}  // namespace

void registerPauseOverlay(Engine& engine) {
  engine.registerTemplate(std::string(kPauseOverlayTemplate), [](Engine& e) -> GameObject& {
    GameObject& root = e.createObject(std::string(kPauseOverlayTemplate));
    root.setLayer(Layers::UI);
    root.addComponent<Canvas>().sortOrder = 20;
    root.addComponent<RectTransform>().stretch();
    root.addComponent<Image>().color = Color(0.05f, 0.04f, 0.1f, 0.6f);  // the fight dimmed, and taps caught

    // Sized for the title and two buttons. The training lab shows its button a row below HOME
    // and grows the panel by that row.
    GameObject& panel = uiElement(e, root.transform(), "Panel", {460, 370}, {0, 0});
    slicedPlate(panel, "panel", Color::hex(0x2c3566));
    GameObject& title = uiElement(e, panel.transform(), "Title", {400, 80}, {0, 115});
    caption(e, title.transform(), "PAUSED", 52);
    button(e, panel.transform(), kResumeButton, "RESUME", "button-primary", 5);
    button(e, panel.transform(), kHomeButton, "HOME", "button-secondary", -105);
    button(e, panel.transform(), kLabButton, "LAB: OFF", "button-secondary", -215);
    panel.transform().find(kLabButton)->gameObject().setActive(false);
    root.setActive(false);
    return root;
  });
}

}  // namespace qv::content
