// The hub of the main screen: the coin balance, the portraits of the current fighter and
// opponent, and the buttons for fight, training, changing either side, settings, share, a
// rewarded video and the coins screen. It owns no game state: everything it shows is read from
// GameStateManager.
#pragma once

#include <string>

#include "platform/engine.h"

namespace qv {
class Button;
class Image;
class Text;
}  // namespace qv

namespace Wux {

class Characters;
class InAppUI;
class LoadingScene;
class fl_settings;
class playerSelectionUI;

class fl_MainMenu : public qv::Component {
 public:
  /// The settings whose values isTestBuild and battleWonReward start with.
  static constexpr const char* kTestBuildSetting = "game.test_build";
  static constexpr const char* kBattleWonRewardSetting = "game.battle_won_reward";
  static constexpr int kDefaultBattleWonReward = 35;
  static constexpr const char* kBattleScene = "Game";

  qv::Handle<qv::Text> lblCoins;
  /// Portraits of the current fighter and opponent.
  qv::Handle<qv::Image> player;
  qv::Handle<qv::Image> opponent;
  qv::Handle<fl_settings> settingsUI;
  qv::Handle<playerSelectionUI> selector;
  /// The loading overlay, started before the battle loads.
  qv::Handle<LoadingScene> loading;
  qv::Handle<InAppUI> inAppUI;
  /// Copied into GameStateManager when the scene starts; both start as their settings.
  bool isTestBuild = false;
  int battleWonReward = kDefaultBattleWonReward;
  /// Shown exactly while a rewarded video is loaded.
  qv::Handle<qv::Button> btnVideoAd;
  qv::Handle<Characters> characters;
  /// The names under the portraits (presentation only).
  qv::Handle<qv::Text> lblPlayerName;
  qv::Handle<qv::Text> lblOpponentName;

  fl_MainMenu();

  // Button handlers.
  /// Starts a battle, unless the current fighter is injured (the injury alert is shown; a
  /// revival paid there starts the battle at once).
  void fightButtonClicked();
  /// Starts a training battle; an injured fighter may train.
  void trainingButtonClicked();
  void changePlayerButtonClicked();
  void changeOpponentButtonClicked();
  void settingsButtonClicked();
  void shareButtonClicked();
  void videoButtonClicked();
  /// The coins button: opens the coins screen.
  void inAppButtonClicked();
  /// Does nothing.
  void changeButtonClicked() {}

  /// Redraws both portraits from the current pair.
  void updateImages();
  /// Loads the battle scene.
  void loadGameScene();

  std::string typeName() const override { return "fl_MainMenu"; }

 protected:
  void start() override;
  void update() override;

 private:
  void choosePair();
  void openSelector(bool enemies);
};

}  // namespace Wux
