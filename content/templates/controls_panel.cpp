#include "content/templates/controls_panel.h"

#include <string>

#include "content/templates/ui_pieces.h"
#include "game/ui/controls_panel.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

Text& cell(Engine& engine, Transform& row, const char* name, Vec2 size, Vec2 at, TextAnchor align, float fontSize) {
  Text& t = textElement(engine, row, name, size, at, fontSize);
  t.alignment = align;
  t.outlineWidth = 2;
  return t;
}

void actionRow(Engine& engine, Transform& panel, const char* name, float y) {
  GameObject& row = uiElement(engine, panel, name, {640, 40}, {0, y});
  row.addComponent<Image>();
  row.addComponent<Button>();
  std::string title = name;
  for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  cell(engine, row.transform(), "Action", {170, 36}, {-222, 0}, TextAnchor::MiddleLeft, 20).text = title;
  cell(engine, row.transform(), "Keys", {230, 36}, {10, 0}, TextAnchor::MiddleCenter, 20);
  cell(engine, row.transform(), "Pad", {190, 36}, {222, 0}, TextAnchor::MiddleCenter, 18);
}

void plainRow(Engine& engine, Transform& panel, const char* name, const char* text, float x, float y) {
  GameObject& row = uiElement(engine, panel, name, {300, 46}, {x, y});
  row.addComponent<Image>();
  row.addComponent<Button>();
  caption(engine, row.transform(), text, 22);
}

}  // namespace

GameObject& buildControlsPanel(Engine& engine, Transform& canvas) {
  return engine.build([&]() -> GameObject& {
    GameObject& panel = uiElement(engine, canvas, "ControlsPanel", {700, 600}, {0, 0});
    slicedPlate(panel, "panel", Color::hex(0x2c3566));
    GameObject& title = uiElement(engine, panel.transform(), "Title", {600, 56}, {0, 260});
    caption(engine, title.transform(), "CONTROLS", 40);
    GameObject& header = uiElement(engine, panel.transform(), "Header", {640, 28}, {0, 216});
    cell(engine, header.transform(), "Action", {170, 26}, {-222, 0}, TextAnchor::MiddleLeft, 16).text = "ACTION";
    cell(engine, header.transform(), "Keys", {230, 26}, {10, 0}, TextAnchor::MiddleCenter, 16).text = "KEYS";
    cell(engine, header.transform(), "Pad", {190, 26}, {222, 0}, TextAnchor::MiddleCenter, 16).text = "PAD";
    float y = 176;
    for (const char* name : ControlsPanel::kRowNames) {
      actionRow(engine, panel.transform(), name, y);
      y -= 46;
    }
    plainRow(engine, panel.transform(), ControlsPanel::kReset, "RESET", -160, -226);
    plainRow(engine, panel.transform(), ControlsPanel::kBack, "BACK", 160, -226);
    panel.addComponent<ControlsPanel>();
    return panel;
  });
}

ControlsPanel& openControlsPanel(Engine& engine, std::function<void()> onClose) {
  GameObject& root = engine.build([&]() -> GameObject& {
    GameObject& r = engine.createObject("ControlsPage");
    r.setLayer(Layers::UI);
    r.addComponent<Canvas>().sortOrder = 30;
    r.addComponent<RectTransform>().stretch();
    r.addComponent<Image>().color = Color(0.05f, 0.04f, 0.1f, 0.7f);
    return r;
  });
  GameObject& panel = buildControlsPanel(engine, root.transform());
  ControlsPanel& page = *panel.getComponent<ControlsPanel>();
  page.closeTarget = &root;
  page.onClose = std::move(onClose);
  return page;
}

void registerControlsScene(Engine& engine) {
  engine.registerScene("Controls", [](Engine& e) {
    GameObject& cameraObject = e.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.addComponent<Camera>().background = Color::hex(0x1b1f3b);
    openControlsPanel(e);
  });
}

}  // namespace qv::content
