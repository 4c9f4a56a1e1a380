#include "content/scenes/scenes.h"

#include "content/scenes/battle_scene.h"
#include "content/scenes/level_scene.h"
#include "content/scenes/main_screen.h"
#include "content/scenes/older_main_screen.h"
#include "content/scenes/sandbox.h"
#include "content/scenes/showcase.h"
#include "content/templates/combat_templates.h"
#include "content/templates/controls_panel.h"

namespace qv::content {

void registerAll(Engine& engine) {
  registerMainScreen(engine);
  registerShowcase(engine);
  registerSandbox(engine);
  registerBattleScene(engine);
  registerControlsScene(engine);
  registerLevelScenes(engine);
  registerOlderMainScreen(engine);
  registerCombatTemplates(engine);
}

}  // namespace qv::content
