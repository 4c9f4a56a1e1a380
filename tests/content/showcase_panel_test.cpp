#include <gmock/gmock.h>

#include <set>

#include "content/scenes/scenes.h"
#include "platform/ui.h"
#include "platform/ui_draw.h"
#include "platform/ui_system.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

// The Showcase's panel draws every sprite the game loads by name, and the widget kinds.
TEST_F(EngineTest, ShowcasePanelDrawsEveryNamedSpriteAndTheWidgets) {
  UiSystem ui(engine);
  engine.addSystem(ui, SystemPriority::UI);
  addSpriteFiles(engine.resources(), std::string(QOVLAN_CONTENT_DIR) + "/sprites");
  LogCapture logs;
  content::registerAll(engine);
  engine.loadScene("Showcase");
  frames(2);

  std::set<std::string> sprites, texts;
  for (const auto& item : ui.drawList().items) {
    if (item.sprite) sprites.insert(item.sprite->name);
    if (item.kind == UiDrawItem::Kind::Text) texts.insert(item.text);
  }
  for (const char* name : {"star-fill", "star-empty", "owned", "lock", "coin-icon-15", "coin-icon-15-2x", "kick-2x",
                           "punch-2x", "level-unlock", "sound-on", "sound-off", "music-on", "music-off", "on", "off",
                           "button-primary", "button-secondary", "bar-back", "bar-fill", "panel", "icon-fighter-1"})
    EXPECT_TRUE(sprites.count(name)) << name;
  EXPECT_TRUE(texts.count("FIGHT"));
  EXPECT_TRUE(texts.count("Fighter 1"));
  EXPECT_EQ(logs.count(LogLevel::Error), 0u);
  engine.shutdown();  // the panel's components go while the UI system is still there
}

}  // namespace
}  // namespace qv::test
