#include "content/scenes/scenes.h"

#include "content/scenes/sandbox.h"
#include "content/scenes/showcase.h"
#include "content/templates/combat_templates.h"

namespace qv::content {

void registerAll(Engine& engine) {
  // The main screen and the battle; their objects arrive with the menus and the battle flow.
  engine.registerScene("FL-MainScreen", [](Engine&) {});
  engine.registerScene("Game", [](Engine&) {});
  registerShowcase(engine);
  registerSandbox(engine);
  registerCombatTemplates(engine);
}

}  // namespace qv::content
