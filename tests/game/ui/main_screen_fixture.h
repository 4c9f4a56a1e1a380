// The main screen "FL-MainScreen" as the game builds it, headless: the real roster, sprites and
// scenes, a 1280×720 UI, manual ads, the recording alert and the in-memory store.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "content/scenes/scenes.h"
#include "content/templates/content_folder.h"
#include "game/battle/global_player_data.h"
#include "game/state/characters.h"
#include "game/state/game_state_fixture.h"
#include "game/ui/fl_main_menu.h"
#include "game/ui/fl_settings.h"
#include "game/ui/in_app_ui.h"
#include "game/ui/player_selection_ui.h"
#include "platform/headless/ads_headless.h"
#include "platform/headless/tap_script.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "platform/ui_system.h"

namespace qv::test {

class MainScreenTest : public GameStateTest {
 protected:
  MainScreenTest() : ui(engine) {
    engine.addSystem(ui, SystemPriority::UI);
    ui.setScreenSize(1280, 720);
    addSpriteFiles(engine.resources(), content::contentFolder() + "/sprites");
    for (const char* unit : {"banner", "rewarded", "interstitial", "static"})
      Settings::global().set(std::string("ads.unit.") + unit, std::string("test/") + unit);
    content::registerAll(engine);
  }

  /// Loads the main screen and runs until its panels have settled.
  void openMainScreen() {
    engine.loadScene("FL-MainScreen");
    frames(2);
  }

  /// Taps the active button at this name or path; false when there is none.
  bool tap(std::string_view path) {
    GameObject* button = findButtonByPath(engine, path);
    if (!button) return false;
    ui.tap(*button);
    return true;
  }

  /// Taps a button and lets its panel's animation (and the list's delayed fill) run.
  void tapAndSettle(std::string_view path) {
    ASSERT_TRUE(tap(path)) << path;
    frames(30);
  }

  template <class T>
  T& the() {
    T* found = engine.findObjectOfType<T>();
    if (!found) throw std::runtime_error("no component of that type on screen");
    return *found;
  }
  Wux::fl_MainMenu& menu() { return the<Wux::fl_MainMenu>(); }
  Wux::playerSelectionUI& selection() { return *menu().selector; }
  Wux::Characters& roster() { return *menu().characters; }
  static std::string spriteOf(const Image* image) { return image ? image->spriteName() : "(none)"; }
  std::string actionLabel() { return selection().lblSelect->text; }
  bool coinsScreenOpen() { return menu().inAppUI->gameObject().activeSelf(); }

  UiSystem ui;
  HeadlessAds ads{engine, HeadlessAds::FillMode::Manual};
};

}  // namespace qv::test
