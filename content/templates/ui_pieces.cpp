/*
 * Makes the UI objects that panels are put together from. uiElement is the base: textElement and
 * captionButton place their object through it, while caption stretches over its parent instead.
 * The functions return references to the new object or component, so callers can change the
 * defaults set here or add click handlers afterwards.
 */
#include "content/templates/ui_pieces.h"

namespace qv::content {

GameObject& uiElement(Engine& engine, Transform& parent, std::string_view name, Vec2 size, Vec2 position) {
  GameObject& o = engine.createObject(std::string(name), &parent);
  o.setLayer(Layers::UI);
  o.addComponent<RectTransform>().place({0.5f, 0.5f}, size, position);
  return o;
}

Image& slicedPlate(GameObject& object, std::string_view sprite, Color fallback) {
  auto& image = object.addComponent<Image>();
  // The fallback colour applies only when the sprite is missing; with a loaded sprite the image
  // keeps its own default colour.
  if (object.engine().resources().has<Sprite>(sprite)) {
    image.setSprite(sprite);
    image.type = Image::Type::Sliced;
  } else {
    image.color = fallback;
  }
  return image;
}

Text& textElement(Engine& engine, Transform& parent, std::string_view name, Vec2 size, Vec2 position, float fontSize,
                  Color color) {
  GameObject& o = uiElement(engine, parent, name, size, position);
  Text& t = o.addComponent<Text>();
  t.fontSize = fontSize;
  t.bold = true;
  t.wrap = false;
  t.color = color;
  t.outlineColor = Color(0.14f, 0.09f, 0.2f, 0.9f);
  t.outlineWidth = 3;
  return t;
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
  t.color = Color::white();
  t.outlineColor = Color(0.14f, 0.09f, 0.2f, 0.9f);
  t.outlineWidth = 3;
  // The label covers its whole parent, so it must not take the touch meant for the button beneath.
  t.raycastTarget = false;
  return t;
}

Button& captionButton(Engine& engine, Transform& parent, std::string_view name, std::string_view sprite,
                      const std::string& text, float textSize, Vec2 size, Vec2 position) {
  GameObject& o = uiElement(engine, parent, name, size, position);
  Image& image = slicedPlate(o, sprite, Color::hex(0x4a5a9a));
  auto& button = o.addComponent<Button>();
  button.targetGraphic = &image;
  caption(engine, o.transform(), text, textSize);
  return button;
}

}  // namespace qv::content
