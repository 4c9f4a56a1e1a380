/*
 * Unlocks the grid buttons up to the player's level and turns a level tap into an open power-up
 * panel. loadGame() starts no battle itself: it clears the two power-up flags, stores the level in
 * the panel and shows it. The grid is drawn once, in start(), so a level gained afterwards does
 * not appear on it.
 */
#include "game/ui/level_manager.h"

#include <algorithm>
#include <unordered_map>

#include "game/battle/power_up_ui.h"
#include "game/state/game_state_manager.h"
#include "game/ui/panel_visibility.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace Wux {

void LevelManager::start() { relabel(); }

void LevelManager::relabel() {
  auto unlocked = engine().resources().find<qv::Sprite>(kUnlockedSprite);
  if (!unlocked) qv::logWarning(std::string("Sprite ") + kUnlockedSprite + " not found");
  // The scene's objects by name, active or not (the grid may be built hidden).
  std::unordered_map<std::string, qv::GameObject*> byName;
  // try_emplace() keeps the first object of a name and ignores later duplicates.
  for (qv::GameObject* o : engine().objects()) byName.try_emplace(o->name(), o);

  // Level 60 stops at button 50; level 0 skips the loop.
  const int last = std::min(GameStateManager::instance().level, kButtons);
  for (int k = 1; k <= last; ++k) {
    auto it = byName.find(buttonName(k));
    if (it == byName.end()) {
      qv::logWarning("No level button " + buttonName(k) + " in the scene");
      continue;
    }
    qv::GameObject& button = *it->second;
    if (auto* image = button.getComponent<qv::Image>()) image->sprite = unlocked;
    if (auto* text = button.getComponentInChildren<qv::Text>(true)) text->text = std::to_string(k);
  }
}

void LevelManager::loadGame(int pLevel) {
  GameStateManager& gsm = GameStateManager::instance();
  // The player's own level passes: at level 7, 7 opens and 8 does not.
  if (gsm.level < pLevel) return;
  gsm.isDoubleKick = false;
  gsm.isDoublePunch = false;
  PowerUpUI* panel = powerUI.get();
  if (!panel) {
    qv::logWarning("LevelManager has no power-up panel to open");
    return;
  }
  panel->levelToLoad = pLevel;
  showPanel(&panel->gameObject());
}

void LevelManager::close() { hidePanel(&gameObject()); }

}  // namespace Wux
