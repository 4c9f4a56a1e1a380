// The battle scene's state controller: normal time when the scene starts, the power-up art of
// the punch and kick buttons, the win and lose sounds that the battle controller plays, the
// pause button, and the way back to the main screen (and to the older level flow).
#pragma once

#include <string>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/singleton.h"

namespace qv {
class Image;
}

namespace Wux {

class TImer;

class GameStateController : public qv::Component {
 public:
  /// The setting whose value ("true" / "false") isTestMode starts with.
  static constexpr const char* kTestBuildSetting = "game.test_build";
  static constexpr const char* kMainScreen = "FL-MainScreen";
  /// The older main screen, the one with the level list.
  static constexpr const char* kLevelListScreen = "MainScreen";

  /// The controller of the battle scene that started last; none before and once it is gone.
  static GameStateController* instance();

  /// Set in the scene; nothing reads them.
  qv::AudioClipPtr punch;
  qv::AudioClipPtr kick;
  /// Played by the battle controller when a battle is won or lost.
  qv::AudioClipPtr youWin;
  qv::AudioClipPtr youLose;
  /// The punch and kick buttons' images; they show the doubled art while a power-up is bought.
  qv::Handle<qv::Image> punchBtn;
  qv::Handle<qv::Image> kickBtn;
  /// This object's audio source, found when the scene starts.
  qv::Handle<qv::AudioSource> audioSource;
  /// An animated panel hidden when the scene starts: its "Hide" method when it has one,
  /// otherwise the object is deactivated.
  qv::Handle<qv::GameObject> loading;
  /// Set in the scene; nothing reads it.
  qv::Handle<qv::GameObject> levelUI;
  /// The loading overlay: shown, then told "startAnimation", before a scene load.
  qv::Handle<qv::GameObject> loadingUI;
  qv::Handle<TImer> timer;
  /// The power-up panel of the level flow: loadLevel sends it "setLevelToLoad" with the level
  /// number and shows it.
  qv::Handle<qv::GameObject> powerUI;
  /// Copied into GameStateManager::isTesting; starts as the build setting.
  bool isTestMode = false;

  GameStateController();

  /// Leaves the battle for the main screen, with normal time again.
  void showMainMenu();
  /// Leaves for the older main screen and asks it to open its level list (for the main screen
  /// when the build has no older one).
  void showLevelManager();
  /// The pause button: the round timer pauses or resumes the game (it ignores the request
  /// outside a running round).
  void pauseOrResumeGame();
  /// Opens the power-up panel for level `pLevel`.
  void loadLevel(int pLevel);

  std::string typeName() const override { return "GameStateController"; }

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void showLoadingOverlay();
  void hideLoadingPanel();
  void applyPowerUpArt();

  static qv::ProcessValue<qv::Handle<GameStateController>>& published();
};

}  // namespace Wux
