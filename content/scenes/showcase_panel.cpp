#include "content/scenes/showcase_panel.h"

#include <array>
#include <string>

#include "platform/ui.h"

namespace qv::content {
namespace {

constexpr std::array<const char*, 24> kSprites = {
    "star-fill",     "star-empty",  "owned",      "lock",         "coin-icon-15",  "coin-icon-15-2x",
    "kick-2x",       "punch-2x",    "level-unlock", "sound-on",   "sound-off",     "music-on",
    "music-off",     "on",          "off",        "coin",         "icon-settings", "icon-share",
    "icon-plus",     "icon-video",  "joystick-base", "button-punch", "button-kick", "button-defend"};

/// An element whose rectangle is given from its parent's bottom-left corner.
GameObject& element(Engine& engine, Transform& parent, const std::string& name, Vec2 position, Vec2 size) {
  GameObject& o = engine.createObject(name, &parent);
  o.setLayer(Layers::UI);
  o.addComponent<RectTransform>().place({0, 0}, size, position, Vec2{0, 0});
  return o;
}

Text& label(Engine& engine, Transform& parent, const std::string& text, float size, bool bold = true) {
  GameObject& o = engine.createObject("Label", &parent);
  o.setLayer(Layers::UI);
  o.addComponent<RectTransform>().stretch();
  auto& t = o.addComponent<Text>();
  t.text = text;
  t.fontSize = size;
  t.bold = bold;
  t.color = Color::white();
  t.outlineColor = Color(0, 0, 0, 0.6f);
  return t;
}

Button& button(Engine& engine, Transform& parent, const std::string& text, const char* sprite, Vec2 position) {
  GameObject& o = element(engine, parent, text, position, {170, 56});
  auto& image = o.addComponent<Image>();
  image.setSprite(sprite);
  image.type = Image::Type::Sliced;
  auto& b = o.addComponent<Button>();
  b.targetGraphic = &image;
  label(engine, o.transform(), text, 24);
  return b;
}

/// One row of the fighter list: an icon and a name, bound by index.
class ShowcaseRow : public Component, public ListItem {
 public:
  Handle<Image> icon;
  Handle<Text> name;
  void onUpdateItem(int index) override {
    if (icon) icon->setSprite("icon-fighter-" + std::to_string(index % 6 + 1));
    if (name) name->text = "Fighter " + std::to_string(index + 1);
  }
};

GameObject& buildRow(Engine& engine) {
  GameObject& row = engine.createObject("Row");
  row.setLayer(Layers::UI);
  row.addComponent<RectTransform>();
  auto& back = row.addComponent<Image>();
  back.color = Color(0, 0, 0, 0.25f);
  auto& item = row.addComponent<ShowcaseRow>();
  GameObject& icon = element(engine, row.transform(), "Icon", {6, 4}, {36, 36});
  item.icon = &icon.addComponent<Image>();
  item.icon->preserveAspect = true;
  GameObject& name = element(engine, row.transform(), "Name", {52, 0}, {290, 44});
  item.name = &name.addComponent<Text>();
  item.name->fontSize = 20;
  item.name->alignment = TextAnchor::MiddleLeft;
  item.name->color = Color::white();
  return row;
}

}  // namespace

void buildShowcasePanel(Engine& engine) {
  GameObject& canvasObject = engine.createObject("Widgets");
  canvasObject.setLayer(Layers::UI);
  canvasObject.addComponent<Canvas>();
  Transform& canvas = canvasObject.transform();

  // The right third of the 1280×720 reference screen.
  GameObject& panel = element(engine, canvas, "Panel", {860, 24}, {400, 672});
  auto& plate = panel.addComponent<Image>();
  plate.setSprite("panel");
  plate.type = Image::Type::Sliced;
  Transform& p = panel.transform();

  label(engine, element(engine, p, "Title", {20, 612}, {360, 44}).transform(), "WIDGETS", 30);

  // Every named sprite, six to a row.
  for (size_t i = 0; i < kSprites.size(); ++i) {
    const float x = 22 + static_cast<float>(i % 6) * 60;
    const float y = 548 - static_cast<float>(i / 6) * 62;
    GameObject& cell = element(engine, p, kSprites[i], {x, y}, {54, 54});
    auto& image = cell.addComponent<Image>();
    image.setSprite(kSprites[i]);
    image.preserveAspect = true;
  }

  button(engine, p, "FIGHT", "button-primary", {20, 272});
  button(engine, p, "TRAINING", "button-secondary", {210, 272});

  // A slider: its back, a fill that follows the value and a knob.
  GameObject& sliderObject = element(engine, p, "Slider", {32, 232}, {336, 24});
  auto& back = sliderObject.addComponent<Image>();
  back.setSprite("bar-back");
  back.type = Image::Type::Sliced;
  GameObject& fill = engine.createObject("Fill", &sliderObject.transform());
  fill.setLayer(Layers::UI);
  auto& fillRect = fill.addComponent<RectTransform>();
  fillRect.stretch();  // the slider moves its right anchor to the value
  auto& fillImage = fill.addComponent<Image>();
  fillImage.setSprite("bar-fill");
  fillImage.type = Image::Type::Sliced;
  GameObject& handle = engine.createObject("Handle", &sliderObject.transform());
  handle.setLayer(Layers::UI);
  auto& handleRect = handle.addComponent<RectTransform>();
  handleRect.sizeDelta = {36, 36};
  handle.addComponent<Image>().setSprite("joystick-knob");
  auto& slider = sliderObject.addComponent<Slider>();
  slider.fillRect = &fillRect;
  slider.handleRect = &handleRect;
  slider.setValue(0.6f);

  // The recycled list, with an odd number of rows.
  GameObject& listObject = element(engine, p, "List", {20, 20}, {360, 196});
  listObject.addComponent<Image>().color = Color(0, 0, 0, 0.2f);
  listObject.addComponent<RectMask>();
  auto& list = listObject.addComponent<RecycledList>();
  list.rowHeight = 44;
  list.rowSpacing = 4;
  list.rowBuilder = [](Engine& e) -> GameObject& { return buildRow(e); };
  list.setTotalItemCount(7);
}

}  // namespace qv::content
