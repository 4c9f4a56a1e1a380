// The fighter-selection panel of the main screen. One panel serves both sides: the player's
// fighters, or the opponents while GlobalPlayerData::isEnemySelector is set. It lists the
// roster two to a row, previews the highlighted character and offers one action button that
// selects an owned character or buys a locked one.
#pragma once

#include <string>

#include "platform/engine.h"

namespace qv {
class Button;
class Image;
class RecycledList;
class Text;
}  // namespace qv

namespace Wux {

class Characters;
class InAppUI;
class fl_MainMenu;

class playerSelectionUI : public qv::Component {
 public:
  /// The roster list; the panel sets its row count.
  qv::Handle<qv::RecycledList> scrollView;
  /// Large preview of the highlighted character.
  qv::Handle<qv::Image> icon;
  /// The action button; its image shows "owned" or "lock".
  qv::Handle<qv::Button> btn;
  qv::Handle<qv::Text> lblCoins;
  qv::Handle<Characters> characters;
  /// Told to redraw its portraits when the panel closes.
  qv::Handle<fl_MainMenu> mainMenu;
  /// As wired in the scene; nothing reads it.
  qv::Handle<qv::Button> btnSelect;
  /// The coins screen, opened by GameStateManager when coins are short.
  qv::Handle<InAppUI> inAppUIRef;
  /// The action button's label.
  qv::Handle<qv::Text> lblSelect;
  /// The panel's heading and the highlighted character's name (presentation only).
  qv::Handle<qv::Text> lblTitle;
  qv::Handle<qv::Text> lblName;
  /// Ids written back when the panel closes.
  int selectedPlayerId = 0;
  int selectedEnemyId = 0;
  /// The last tapped character and its price (0 once it reads as owned). Kept as they are when
  /// the panel closes and opens again, in either mode.
  int tempCharId = 0;
  int tempPrice = 0;

  /// Seconds between opening and filling the list.
  static constexpr double kFillDelay = 0.2;
  static constexpr const char* kOwnedSprite = "owned";
  static constexpr const char* kLockSprite = "lock";

  playerSelectionUI();

  /// Opens the panel in the mode of GlobalPlayerData::isEnemySelector; the list fills 0.2 s later.
  void showUI();
  /// Fills the list (a delayed call of showUI).
  void showListWithDelay();
  /// Highlights a character and sets the action button: "SELECT" or "SELECTED" for an owned
  /// one, "BUY <price>" for a locked one.
  void characterTapped(int charId, int price);
  /// The action button: selects the highlighted character, or buys it.
  void selectBtnTapped();
  /// Closes the panel, storing the pair.
  void backButtonClicked();
  /// Sets the label to "SELECTED" or "SELECT"; nothing calls it.
  void toggleSelection(bool selected);

  std::string typeName() const override { return "playerSelectionUI"; }

 protected:
  void update() override;

 private:
  void showName(int charId);
};

}  // namespace Wux
