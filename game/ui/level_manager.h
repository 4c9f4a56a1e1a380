// The level grid of the older main screen: 50 buttons "Level1" … "Level50", of which the levels
// the player may start show the unlocked art and their number; a tap on one opens the power-up
// panel for that level.
#pragma once

#include <string>

#include "platform/engine.h"

namespace Wux {

class PowerUpUI;

class LevelManager : public qv::Component {
 public:
  /// Buttons in the grid, named "Level1" … "Level50".
  static constexpr int kButtons = 50;
  static constexpr const char* kUnlockedSprite = "level-unlock";

  /// The power-up panel that a level tap opens.
  qv::Handle<PowerUpUI> powerUI;

  /// The name of grid button k.
  static std::string buttonName(int k) { return "Level" + std::to_string(k); }

  /// Opens the power-up panel for `pLevel` with both power-ups cleared; nothing for a level
  /// above the highest allowed.
  void loadGame(int pLevel);
  /// Hides the grid.
  void close();

  std::string typeName() const override { return "LevelManager"; }

 protected:
  void start() override;

 private:
  /// Gives buttons 1 … min(L, 50) the unlocked art and their number; the rest keep their look.
  void relabel();
};

}  // namespace Wux
