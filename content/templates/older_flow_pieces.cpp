/*
 * Builds the shared parts of the older panels on top of uiElement, slicedPlate and caption. Each
 * function creates a named child and returns the part that callers go on to fill or wire, so
 * popupPanel hands back the inner plate and not the dimming root. The button and the plain picture
 * differ in what they show when their sprite cannot be set.
 */
#include "content/templates/older_flow_pieces.h"

#include "content/templates/ui_pieces.h"

namespace qv::content {
namespace {

constexpr Color kDim = Color::hex(0x0e0a1a, 0.65f);
constexpr Color kSteel = Color::hex(0x4a5a9a);

}  // namespace

GameObject& popupPanel(Engine& engine, Transform& canvas, std::string_view name, Vec2 size) {
  GameObject& root = engine.createObject(std::string(name), &canvas);
  root.setLayer(Layers::UI);
  root.addComponent<RectTransform>().stretch();
  // The backdrop takes the taps, so the menu below does not react while the panel is open.
  root.addComponent<Image>().color = kDim;
  GameObject& panel = uiElement(engine, root.transform(), "Panel", size, {0, 0});
  slicedPlate(panel, "panel", Color::hex(0x1b1f3b, 0.96f));
  return panel;
}

Button& pictureButton(Engine& engine, Transform& parent, std::string_view name, std::string_view sprite, Vec2 size,
                      Vec2 position) {
  GameObject& o = uiElement(engine, parent, name, size, position);
  auto& image = o.addComponent<Image>();
  // A control must stay visible without its art, so a sprite that cannot be set leaves a plain
  // steel rectangle to tap.
  if (!image.setSprite(sprite)) image.color = kSteel;
  image.preserveAspect = true;
  auto& button = o.addComponent<Button>();
  button.targetGraphic = &image;
  return button;
}

Image& picture(Engine& engine, Transform& parent, std::string_view name, std::string_view sprite, Vec2 size,
               Vec2 position) {
  GameObject& o = uiElement(engine, parent, name, size, position);
  auto& image = o.addComponent<Image>();
  // Without its art the picture turns transparent instead of showing a blank box, while the object
  // keeps its name and place.
  if (!image.setSprite(sprite)) image.color = Color::clear();
  image.preserveAspect = true;
  image.raycastTarget = false;
  return image;
}

Text& label(Engine& engine, Transform& parent, std::string_view name, const std::string& text, float size, Vec2 box,
            Vec2 position, Color color) {
  GameObject& o = uiElement(engine, parent, name, box, position);
  Text& t = caption(engine, o.transform(), text, size);
  t.color = color;
  return t;
}

}  // namespace qv::content
