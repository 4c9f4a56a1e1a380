#include "content/templates/level_grid.h"

#include <string>

#include "content/templates/animated_panel.h"
#include "content/templates/older_flow_pieces.h"
#include "content/templates/ui_pieces.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

constexpr int kColumns = 10;
constexpr float kTile = 84;
constexpr float kPitch = 100;
constexpr Vec2 kPanelSize{1100, 640};

}  // namespace

Wux::LevelManager& buildLevelGrid(Engine& engine, Transform& canvas) {
  return engine.build([&]() -> Wux::LevelManager& {
    GameObject& panel = popupPanel(engine, canvas, "LevelUI", kPanelSize);
    GameObject& root = panel.transform().parent()->gameObject();
    auto& manager = root.addComponent<Wux::LevelManager>();
    Handle<Wux::LevelManager> self(manager);

    label(engine, panel.transform(), "Title", "SELECT LEVEL", 46, {700, 70}, {0, kPanelSize.y / 2 - 56});
    Button& close = pictureButton(engine, panel.transform(), "Close", "icon-close", {76, 76},
                                  {kPanelSize.x / 2 - 56, kPanelSize.y / 2 - 56});
    close.onClick.add([self] {
      if (self) self->close();
    });

    const float left = -(kColumns - 1) * kPitch / 2;
    const float top = kPanelSize.y / 2 - 150;
    for (int k = 1; k <= Wux::LevelManager::kButtons; ++k) {
      const int column = (k - 1) % kColumns, row = (k - 1) / kColumns;
      const Vec2 at{left + static_cast<float>(column) * kPitch, top - static_cast<float>(row) * kPitch};
      GameObject& tile = uiElement(engine, panel.transform(), Wux::LevelManager::buttonName(k), {kTile, kTile}, at);
      auto& image = tile.addComponent<Image>();
      if (!image.setSprite(kLockedLevelSprite)) image.color = Color::hex(0x2c3566);
      auto& button = tile.addComponent<Button>();
      button.targetGraphic = &image;
      // Empty until the level is unlocked; LevelManager writes the number.
      Text& number = caption(engine, tile.transform(), "", 38);
      number.raycastTarget = false;
      button.onClick.add([self, k] {
        if (self) self->loadGame(k);
      });
    }

    animatedPanel(root);
    root.setActive(false);
    return manager;
  });
}

}  // namespace qv::content
