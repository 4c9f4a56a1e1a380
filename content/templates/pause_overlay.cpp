#include "content/templates/pause_overlay.h"

#include <string>

#include "platform/ui.h"

namespace qv::content {
namespace {

GameObject& element(Engine& engine, Transform& parent, std::string_view name, Vec2 size, Vec2 position) {
  GameObject& o = engine.createObject(std::string(name), &parent);
  o.setLayer(Layers::UI);
  o.addComponent<RectTransform>().place({0.5f, 0.5f}, size, position);
  return o;
}

Text& caption(Engine& engine, Transform& parent, const std::string& text, float size) {
  GameObject& o = engine.createObject("Label", &parent);
  o.setLayer(Layers::UI);
  o.addComponent<RectTransform>().stretch();
  auto& t = o.addComponent<Text>();
  t.text = text;
  t.fontSize = size;
  t.bold = true;
  t.wrap = false;
  t.outlineColor = Color(0.14f, 0.09f, 0.2f, 0.9f);
  t.outlineWidth = 3;
  return t;
}

void button(Engine& engine, Transform& panel, std::string_view name, const char* text, std::string_view sprite,
            float y) {
  GameObject& o = element(engine, panel, name, {300, 78}, {0, y});
  auto& image = o.addComponent<Image>();
  if (engine.resources().has<Sprite>(sprite)) {
    image.setSprite(sprite);
    image.type = Image::Type::Sliced;
  } else {
    image.color = Color::hex(0xe0482b);
  }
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

    GameObject& panel = element(e, root.transform(), "Panel", {460, 380}, {0, 0});
    auto& plate = panel.addComponent<Image>();
    if (e.resources().has<Sprite>("panel")) {
      plate.setSprite("panel");
      plate.type = Image::Type::Sliced;
    } else {
      plate.color = Color::hex(0x2c3566);
    }
    GameObject& title = element(e, panel.transform(), "Title", {400, 80}, {0, 120});
    caption(e, title.transform(), "PAUSED", 52);
    button(e, panel.transform(), kResumeButton, "RESUME", "button-primary", 10);
    button(e, panel.transform(), kHomeButton, "HOME", "button-secondary", -100);
    root.setActive(false);
    return root;
  });
}

}  // namespace qv::content
