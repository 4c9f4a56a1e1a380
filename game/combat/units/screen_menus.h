// The scene's screen manager as the combat input sees it: screens shown and closed by name.
// The UI manager of the level implements it, so the input manager finds it with
// findObjectOfType<ScreenMenus>().
#pragma once

#include <string>

class ScreenMenus {
 public:
  virtual ~ScreenMenus() = default;
  /// Shows a named screen, hiding all others first when asked.
  virtual void ShowMenu(const std::string& name, bool disableAllScreens) = 0;
  /// Hides every screen of that name.
  virtual void CloseMenu(const std::string& name) = 0;
};
