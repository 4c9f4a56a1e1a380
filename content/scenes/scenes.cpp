#include "content/scenes/scenes.h"

namespace qv::content {

void registerAll(Engine& engine) {
  // The main screen and the battle; their objects arrive with the menus and the battle flow.
  engine.registerScene("FL-MainScreen", [](Engine&) {});
  engine.registerScene("Game", [](Engine&) {});
}

}  // namespace qv::content
