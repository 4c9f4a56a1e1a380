// The main menu of the older main screen ("MainScreen"): play opens the level grid, settings,
// rate us, the feedback mail, the coins screen and a rewarded video. After a scene load it opens
// the level grid when the game state asks for it.
#pragma once

#include <string>

#include "platform/engine.h"

namespace qv {
class Text;
}

namespace Wux {

class InAppUI;
class LevelManager;
class Settings;

class MainMenu : public qv::Component {
 public:
  /// The coins screen.
  qv::Handle<InAppUI> inAppUI;
  /// The older settings panel.
  qv::Handle<Settings> settingUI;
  /// The level grid.
  qv::Handle<LevelManager> levelUI;
  /// The coin balance, redrawn every frame; optional.
  qv::Handle<qv::Text> coins;

  // Button handlers
  void playButton();
  void showSettings();
  void showRateUs();
  void sendEmail();
  void showInAppUI();
  void showVideoAd();

  std::string typeName() const override { return "MainMenu"; }

 protected:
  /// Listens to scene loads from its creation on, so that the load of its own scene is heard
  /// (the engine raises it after the creation hooks and before the start hooks).
  void awake() override;
  void onDestroy() override;
  void update() override;

 private:
  void sceneLoaded();
};

}  // namespace Wux
