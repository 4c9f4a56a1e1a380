// One row of the fighter-selection list: two characters side by side, each an icon with its
// price over a button. Row i shows list entries 2i and 2i+1; the right half is hidden when the
// list has no entry 2i+1.
#pragma once

#include <optional>
#include <string>

#include "game/state/characters.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace Wux {

class playerSelectionUI;

class PlayerSelectionCellUI : public qv::Component, public qv::ListItem {
 public:
  /// The row object's name for the row it shows: "Row" + index (renamed when it is recycled).
  static std::string rowName(int index) { return "Row" + std::to_string(index); }

  qv::Handle<qv::GameObject> leftCharacter;
  /// Hidden when the row has no second character.
  qv::Handle<qv::GameObject> rightCharacter;
  qv::Handle<qv::Image> leftIcon;
  qv::Handle<qv::Image> rightIcon;
  /// The characters' price texts, shown as stored.
  qv::Handle<qv::Text> leftPrice;
  qv::Handle<qv::Text> rightPrice;
  /// Tap targets, wired to leftCharTapped / rightCharTapped.
  qv::Handle<qv::Button> leftBtn;
  qv::Handle<qv::Button> rightBtn;
  /// Lock badges over the icons, shown while the character is not owned.
  qv::Handle<qv::GameObject> leftLock;
  qv::Handle<qv::GameObject> rightLock;
  /// The characters bound to the two halves; none before the first bind (and right for an
  /// odd last row).
  std::optional<CharacterModel> left;
  std::optional<CharacterModel> right;
  qv::Handle<Characters> characters;
  qv::Handle<playerSelectionUI> playerSelUI;

  PlayerSelectionCellUI();

  /// The list brings this row into view as row `index`.
  void onUpdateItem(int index) override;
  void leftCharTapped();
  void rightCharTapped();

  std::string typeName() const override { return "PlayerSelectionCellUI"; }

 protected:
  void awake() override;

 private:
  void wireButtons();
  void charTapped(const std::optional<CharacterModel>& c);
  bool wired_ = false;
};

}  // namespace Wux
