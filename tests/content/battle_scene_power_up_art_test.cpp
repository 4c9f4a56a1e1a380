// The battle scene as the game builds it shows the doubled art on its punch and kick controls
// while those power-ups are bought.
#include <gtest/gtest.h>

#include <string>

#include "content/scenes/scenes.h"
#include "game/state/game_state_manager.h"
#include "platform/ui.h"
#include "platform/ui_system.h"
#include "support/engine_fixture.h"

namespace qv::test {
namespace {

TEST_F(EngineTest, TheBattleScenesControlsShowTheBoughtPowerUps) {
  UiSystem ui(engine);
  engine.addSystem(ui, SystemPriority::UI);
  addSpriteFiles(engine.resources(), std::string(QOVLAN_CONTENT_DIR) + "/sprites");
  content::registerAll(engine);
  Wux::GameStateManager::setEngine(&engine);
  auto sprite = [&](const char* name) {
    for (GameObject* o : engine.objects())
      if (o->name() == name)
        if (auto* image = o->getComponent<Image>()) return image->spriteName();
    return std::string("<none>");
  };
  struct Case {
    bool punch, kick;
    const char* punchArt;
    const char* kickArt;
  };
  for (const Case& c : {Case{false, false, "button-punch", "button-kick"}, Case{true, false, "punch-2x", "button-kick"},
                        Case{false, true, "button-punch", "kick-2x"}}) {
    SCOPED_TRACE(std::to_string(c.punch) + std::to_string(c.kick));
    Wux::GameStateManager::instance().isDoublePunch = c.punch;
    Wux::GameStateManager::instance().isDoubleKick = c.kick;
    engine.loadScene("Game");
    frames(2);
    EXPECT_EQ(sprite("PunchButton"), c.punchArt);
    EXPECT_EQ(sprite("KickButton"), c.kickArt);
  }
  engine.shutdown();  // the scene's components go while the UI system is still there
}

}  // namespace
}  // namespace qv::test
