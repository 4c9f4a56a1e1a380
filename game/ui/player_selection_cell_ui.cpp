/*
 * Shows two neighbouring characters of a list as one row and passes a tap on either half to the
 * selection panel. onUpdateItem() copies the row's models into left and right, and the tap
 * handlers read those copies, so a tap acts on what was last bound.
 * GlobalPlayerData::isEnemySelector picks the list, the lock test and the portrait lookup, so rows
 * have to be bound again after it changes.
 */
#include "game/ui/player_selection_cell_ui.h"

#include <charconv>
#include <cstdint>

#include "game/battle/global_player_data.h"
#include "game/state/game_state_manager.h"
#include "game/ui/player_selection_ui.h"
#include "platform/log.h"

namespace Wux {
namespace {

/// A price as a decimal signed 16-bit number: digits with an optional minus sign, nothing else.
std::optional<int> parsePrice(const std::string& text) {
  // The 16-bit target makes from_chars() report 32768 as out of range. Text such as "12 " parses
  // as 12 but leaves ptr before the space, so it is refused, and empty text fails for want of
  // digits.
  std::int16_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

bool isLocked(int charId) {
  const GameStateManager& gsm = GameStateManager::instance();
  return GlobalPlayerData::isEnemySelector ? gsm.isEnemyLocked(charId) : gsm.isPlayerLocked(charId);
}

void bindHalf(const CharacterModel& c, const qv::Handle<qv::Image>& icon, const qv::Handle<qv::Text>& price,
              const qv::Handle<qv::GameObject>& lock) {
  if (icon) icon->sprite = c.icon;
  if (price) price->text = c.price;
  if (lock) lock->setActive(isLocked(c.charId));
}

}  // namespace

PlayerSelectionCellUI::PlayerSelectionCellUI() {
  bindMethod("leftCharTapped", [this] { leftCharTapped(); });
  bindMethod("rightCharTapped", [this] { rightCharTapped(); });
}

void PlayerSelectionCellUI::awake() { wireButtons(); }

void PlayerSelectionCellUI::wireButtons() {
  // A second call would add the handlers again, and one tap would then count twice.
  if (wired_) return;
  wired_ = true;
  qv::Handle<PlayerSelectionCellUI> self(*this);
  if (leftBtn) leftBtn->onClick.add([self] {
      if (self) self->leftCharTapped();
    });
  if (rightBtn) rightBtn->onClick.add([self] {
      if (self) self->rightCharTapped();
    });
}

void PlayerSelectionCellUI::onUpdateItem(int index) {
  gameObject().setName(rowName(index));
  if (!characters) return;
  const std::vector<CharacterModel>& list =
      GlobalPlayerData::isEnemySelector ? characters->enemies : characters->players;
  // Row 0 holds entries 0 and 1, row 3 entries 6 and 7. A negative index wraps to a huge number
  // here, and the check below also tests the sign before l is used.
  const size_t l = static_cast<size_t>(2 * index);
  qv::logDebug("left = " + std::to_string(2 * index));
  qv::logDebug("right = " + std::to_string(2 * index + 1));
  if (index < 0 || l >= list.size()) {
    // A row past the end of the list: nothing to show.
    left.reset();
    right.reset();
    if (leftCharacter) leftCharacter->setActive(false);
    if (rightCharacter) rightCharacter->setActive(false);
    return;
  }
  left = list[l];
  // With five entries, row 2 has entry 4 on the left and an empty right half.
  right = l + 1 < list.size() ? std::optional<CharacterModel>(list[l + 1]) : std::nullopt;
  // An earlier index may have hidden this half, so it is switched on again.
  if (leftCharacter) leftCharacter->setActive(true);
  bindHalf(*left, leftIcon, leftPrice, leftLock);
  if (right) {
    if (rightCharacter) rightCharacter->setActive(true);
    bindHalf(*right, rightIcon, rightPrice, rightLock);
  } else if (rightCharacter) {
    rightCharacter->setActive(false);
  }
}

void PlayerSelectionCellUI::leftCharTapped() { charTapped(left); }

void PlayerSelectionCellUI::rightCharTapped() { charTapped(right); }

void PlayerSelectionCellUI::charTapped(const std::optional<CharacterModel>& c) {
  // An empty half holds no model, so a tap on it ends here.
  if (!c) return;
  // The price is read first: a price that is no 16-bit number abandons the tap before anything
  // on the panel changes.
  const std::optional<int> price = parsePrice(c->price);
  if (!price) {
    qv::logError("Character " + std::to_string(c->charId) + " has a price that is not a whole number from -32768 to " +
                 "32767: \"" + c->price + "\"");
    return;
  }
  playerSelectionUI* panel = playerSelUI.get();
  if (!panel) return;
  if (panel->icon && characters)
    panel->icon->sprite = GlobalPlayerData::isEnemySelector ? characters->imageForEnemyId(c->charId)
                                                            : characters->imageForPlayerId(c->charId);
  panel->characterTapped(c->charId, *price);
}

}  // namespace Wux
