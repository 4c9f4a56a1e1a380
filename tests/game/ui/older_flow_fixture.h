// The older main screen "MainScreen" as the game builds it, headless: a 1280×720 UI with the
// game's sprites, the ads answered at once, the game state of GameStateTest, and empty level
// scenes "Level1" … "Level3" to be loaded.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "content/scenes/older_main_screen.h"
#include "game/battle/power_up_ui.h"
#include "game/services/app_tracking_manger.h"
#include "game/state/game_state_fixture.h"
#include "game/ui/level_manager.h"
#include "game/ui/older_main_menu.h"
#include "game/ui/older_settings.h"
#include "platform/headless/ads_headless.h"
#include "platform/headless/tap_script.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "platform/ui_system.h"
#include "support/log_capture.h"

namespace qv::test {

class OlderFlowTest : public GameStateTest {
 protected:
  OlderFlowTest() : ui(engine) {
    engine.addSystem(ui, SystemPriority::UI);
    ui.setScreenSize(1280, 720);
    addSpriteFiles(engine.resources(), std::string(QOVLAN_CONTENT_DIR) + "/sprites");
    Settings::global().set("ads.unit.rewarded", "prod/rewarded");
    content::registerOlderMainScreen(engine);
    for (int n = 1; n <= 3; ++n) engine.registerScene("Level" + std::to_string(n), [](Engine&) {});
  }
  ~OlderFlowTest() override {
    engine.shutdown();  // the screen's components go while the UI system is still there
    engine.removeSystem(ui);
  }

  /// Loads "MainScreen" with the highest allowed level `level` and lets it start.
  void openMainScreen(int level = 3) {
    gsm().level = level;
    engine.loadScene(content::kOlderMainScreen);
    frames(2);
  }
  /// Lets the panels' show and hide animations run to their end.
  void settle() { frames(40); }

  /// The first active button at this path of names (see the script's taps); fails the test
  /// when there is none.
  GameObject* button(std::string_view path) {
    GameObject* b = findButtonByPath(engine, path);
    if (!b) ADD_FAILURE() << "no active button " << path;
    return b;
  }
  /// Taps it as a finger would; false when it is missing or covered.
  bool tap(std::string_view path) {
    GameObject* b = button(path);
    return b && ui.tap(*b);
  }
  /// The named object, active or not.
  GameObject* object(std::string_view name) const {
    for (GameObject* o : engine.objects())
      if (o->name() == name) return o;
    return nullptr;
  }
  bool shown(std::string_view name) const {
    GameObject* o = object(name);
    return o && o->activeInHierarchy();
  }
  std::string spriteOf(std::string_view name) const {
    GameObject* o = object(name);
    auto* image = o ? o->getComponent<Image>() : nullptr;
    return image ? image->spriteName() : "<none>";
  }
  template <class T>
  T& component() {
    T* c = nullptr;
    for (GameObject* o : engine.objects())
      if ((c = o->getComponent<T>())) break;
    if (!c) throw std::runtime_error("no such component in the scene");
    return *c;
  }
  Wux::PowerUpUI& powerUps() { return component<Wux::PowerUpUI>(); }
  /// The alert on top: "title|message|ok|cancel", or "" when none is up.
  std::string topAlert() const {
    for (auto it = alert.records().rbegin(); it != alert.records().rend(); ++it)
      if (!it->closed) return it->title + "|" + it->message + "|" + it->okText + "|" + it->cancelText;
    return "";
  }

  LogCapture logs;
  UiSystem ui;
  HeadlessAds ads{engine};
};

}  // namespace qv::test
