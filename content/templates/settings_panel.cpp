/*
 * Builds the settings panel's object tree in code and wires its clicks. buildSettingsPanel makes a
 * dimmed full-screen root carrying the Wux::fl_settings component, puts a centred panel on it, and
 * fills that with a title, a close button, two switches, a controls button and a bottom row. The
 * helpers each make one piece, and all clicks but the controls button's go through button, which
 * calls a member function of that one component by way of a handle. The component therefore has to
 * exist before the pieces are made, and the root is switched off last.
 */
#include "content/templates/settings_panel.h"

#include <functional>

#include "content/templates/controls_panel.h"
#include "content/templates/ui_pieces.h"
#include "game/ui/fl_settings.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

constexpr Vec2 kPanelSize{600, 470};

Text& label(Engine& engine, Transform& parent, const char* name, const char* text, Vec2 size, Vec2 position,
            float fontSize) {
  Text& t = textElement(engine, parent, name, size, position, fontSize);
  t.text = text;
  return t;
}

Button& button(GameObject& o, Handle<Wux::fl_settings> panel, void (Wux::fl_settings::*handler)()) {
  Button& b = o.addComponent<Button>();
  // The click holds a handle, not a reference, and tests it first, so a click arriving after the
  // component is gone does nothing.
  b.onClick.add([panel, handler] {
    if (panel) (panel.get()->*handler)();
  });
  return b;
}

/// A round switch with its caption underneath.
Button& toggle(Engine& engine, Transform& p, const char* name, const char* text, float x,
               Handle<Wux::fl_settings> panel, void (Wux::fl_settings::*handler)()) {
  GameObject& o = uiElement(engine, p, name, {128, 128}, {x, 70});
  Image& image = o.addComponent<Image>();
  image.preserveAspect = true;
  Button& b = button(o, panel, handler);
  b.targetGraphic = &image;
  // The caption is a child of the panel, not of the switch, so it stays put if the switch moves.
  // The switch covers y 6 to 134 and the caption -36 to 4, which leaves a gap of 2.
  label(engine, p, "Caption", text, {200, 40}, {x, -16}, 26);
  return b;
}

void wideButton(Engine& engine, Transform& p, const char* name, const char* text, Vec2 position,
                std::string_view sprite, Handle<Wux::fl_settings> panel, void (Wux::fl_settings::*handler)()) {
  GameObject& o = uiElement(engine, p, name, {170, 70}, position);
  Image& image = slicedPlate(o, sprite, Color::hex(0x4a5a9a));
  button(o, panel, handler).targetGraphic = &image;
  caption(engine, o.transform(), text, 22);
}

}  // namespace

Wux::fl_settings& buildSettingsPanel(Engine& engine, Transform& parent) {
  return engine.build([&]() -> Wux::fl_settings& {
    GameObject& root = engine.createObject(kSettingsPanel, &parent);
    root.setLayer(Layers::UI);
    root.addComponent<RectTransform>().stretch();
    root.addComponent<Image>().color = Color(0.04f, 0.03f, 0.09f, 0.7f);
    auto& settings = root.addComponent<Wux::fl_settings>();
    Handle<Wux::fl_settings> self(settings);

    GameObject& panel = uiElement(engine, root.transform(), "Panel", kPanelSize, {0, 0});
    slicedPlate(panel, "panel", Color::hex(0x1b1f3b, 0.96f));
    Transform& p = panel.transform();
    label(engine, p, "Title", "SETTINGS", {400, 60}, {0, kPanelSize.y / 2 - 52}, 42);

    GameObject& close = uiElement(engine, p, "Close", {72, 72}, {kPanelSize.x / 2 - 56, kPanelSize.y / 2 - 52});
    slicedPlate(close, "icon-close", Color::hex(0x4a5a9a));
    button(close, self, &Wux::fl_settings::closeButtonClicked);

    settings.btnSound = &toggle(engine, p, "Sound", "SOUND", -110, self, &Wux::fl_settings::toggleSound);
    settings.bntMusic = &toggle(engine, p, "Music", "MUSIC", 110, self, &Wux::fl_settings::toggleMusic);

    // The controls page opens above the panel and closes back onto it.
    GameObject& controls = uiElement(engine, p, "Controls", {240, 58}, {0, -84});
    Image& controlsImage = slicedPlate(controls, "button-secondary", Color::hex(0x4a5a9a));
    Button& controlsButton = controls.addComponent<Button>();
    controlsButton.targetGraphic = &controlsImage;
    controlsButton.onClick.add([self] {
      if (self) openControlsPanel(self->engine());
    });
    caption(engine, controls.transform(), "CONTROLS", 22);

    // With a height of 470 this is -155, so the 70-high buttons end 45 above the panel's lower
    // edge. At 170 wide and 185 apart they keep gaps of 15.
    const float y = -kPanelSize.y / 2 + 80;
    wideButton(engine, p, "Rate", "RATE US", {-185, y}, "button-primary", self, &Wux::fl_settings::rateUsButtonClicked);
    wideButton(engine, p, "Feedback", "FEEDBACK", {0, y}, "button-secondary", self,
               &Wux::fl_settings::feedbackButtonClicked);
    wideButton(engine, p, "Share", "SHARE", {185, y}, "button-secondary", self, &Wux::fl_settings::shareButtonClicked);

    root.setActive(false);
    return settings;
  });
}

}  // namespace qv::content
