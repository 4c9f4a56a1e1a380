/*
 * Builds a hidden pop-up with a Settings component on its full-screen root and two switches on the
 * panel. Taps reach that component through handles captured by the click handlers, and a switch's
 * handler passes its own button to the toggle call.
 */
#include "content/templates/older_settings_panel.h"

#include "content/templates/animated_panel.h"
#include "content/templates/older_flow_pieces.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

constexpr Vec2 kPanelSize{560, 380};

/// A row: the switch's name on the left, the switch on the right.
Button& switchRow(Engine& engine, Transform& panel, const char* name, const char* title, float y) {
  // Measured from the panel's centre, the title box covers x from -220 to 20 and the 120-wide
  // switch from 90 to 210, so the two do not meet.
  Text& text = label(engine, panel, std::string(name) + "Label", title, 34, {240, 60}, {-100, y});
  text.alignment = TextAnchor::MiddleLeft;
  return pictureButton(engine, panel, name, "on", {120, 64}, {150, y});
}

}  // namespace

Wux::Settings& buildOlderSettingsPanel(Engine& engine, Transform& canvas) {
  return engine.build([&]() -> Wux::Settings& {
    GameObject& panel = popupPanel(engine, canvas, "SettingUI", kPanelSize);
    // The component goes on the dimming root, which is also what gets hidden below; hiding just
    // the plate would leave the backdrop up and taking taps.
    GameObject& root = panel.transform().parent()->gameObject();
    auto& settings = root.addComponent<Wux::Settings>();
    Handle<Wux::Settings> self(settings);
    Transform& p = panel.transform();

    label(engine, p, "Title", "SETTINGS", 46, {400, 64}, {0, kPanelSize.y / 2 - 56});
    pictureButton(engine, p, "Close", "icon-close", {76, 76}, {kPanelSize.x / 2 - 56, kPanelSize.y / 2 - 56})
        .onClick.add([self] {
          if (self) self->close();
        });

    Button& music = switchRow(engine, p, "Music", "MUSIC", 10);
    Button& sound = switchRow(engine, p, "Sound", "SOUND", -90);
    settings.music = &music;
    settings.sound = &sound;
    Handle<Button> musicButton(music), soundButton(sound);
    music.onClick.add([self, musicButton] {
      if (self) self->toggleMusic(musicButton.get());
    });
    sound.onClick.add([self, soundButton] {
      if (self) self->toggleSound(soundButton.get());
    });

    animatedPanel(root);
    root.setActive(false);
    return settings;
  });
}

}  // namespace qv::content
