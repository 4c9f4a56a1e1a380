// The power-up panel of the level flow: before a level starts, the player buys double punch and
// double kick for the coming fight (15 coins each), watches a video or opens the coins screen,
// starts the level, or goes back.
#pragma once

#include <string>

#include "platform/engine.h"

namespace qv {
class Button;
class Text;
}  // namespace qv

namespace Wux {

class InAppUI;

class PowerUpUI : public qv::Component {
 public:
  /// The price of each power-up.
  static constexpr int kPrice = 15;
  /// The buttons' icons: not bought (the price) and bought.
  static constexpr const char* kPriceIcon = "coin-icon-15";
  static constexpr const char* kBoughtIcon = "coin-icon-15-2x";
  static constexpr const char* kErrorTitle = "Error";
  static constexpr const char* kAlreadyPurchased = "You already purchased it.";
  static constexpr const char* kNotEnoughCoins = "You don't have enough coins.";
  static constexpr const char* kGoBackWarning =
      "Going back will lost your purchased Double Kick/Double Punch Powers. Are you sure you want to go back?";

  /// The level that the start button starts; written by whoever opens the panel (also by the
  /// message "setLevelToLoad" with an int).
  int levelToLoad = 0;
  /// The loading overlay, which carries a LoadingScene.
  qv::Handle<qv::Transform> loadingUI;
  /// The coins screen.
  qv::Handle<InAppUI> inAppUi;
  /// The coin balance, redrawn every frame.
  qv::Handle<qv::Text> coins;
  /// The power-up buttons; their images show the price icon or the bought icon.
  qv::Handle<qv::Button> kickBtn;
  qv::Handle<qv::Button> punchBtn;
  /// "LEVEL <levelToLoad>", redrawn every frame; optional.
  qv::Handle<qv::Text> levelLabel;

  PowerUpUI();

  // Button handlers
  void doublePunchButtonClicked();
  void doubleKickButtonClicked();
  /// Puts the loading overlay up and loads the level; the power-ups stay bought for its fight and
  /// the buttons show the price again. A level that cannot load (locked, or missing from the
  /// build) leaves the panel as it is, with no overlay.
  void startGameButtonClicked();
  /// Hides the panel; with a power-up bought, only after the player confirms the warning (the
  /// coins spent are not refunded).
  void backButtonClicked();
  void watchVideoButtonClicked();
  void inAppButtonClicked();

  std::string typeName() const override { return "PowerUpUI"; }

 protected:
  void update() override { refresh(); }
  void onEnable() override;

 private:
  /// Buys one power-up, or says why not; true when it was bought.
  bool buy(bool& flag, const qv::Handle<qv::Button>& button);
  void showLoadingOverlay();
  void refresh();
  /// Each button's icon as its flag stands.
  void showBoughtState();
};

}  // namespace Wux
