// The scene's screens, shown and hidden by name, with a full-screen fader that fades each newly
// shown screen in.
#pragma once

#include <string>
#include <vector>

#include "game/combat/units/screen_menus.h"
#include "platform/engine.h"

class UIFader;

/// A named screen: its root object.
struct UI_Screen {
  std::string UI_Name;
  qv::Handle<qv::GameObject> UI_Gameobject;
};

class UIManager : public qv::Component, public ScreenMenus {
 public:
  qv::Handle<UIFader> UI_fader;
  std::vector<UI_Screen> UIMenus;

  /// Hides all screens first when asked, then shows the last screen of that name, then fades
  /// the screen in when there is a fader (also when no screen matched).
  void ShowMenu(const std::string& name, bool disableAllScreens) override;
  void ShowMenu(const std::string& name) { ShowMenu(name, true); }
  /// Hides every screen of that name.
  void CloseMenu(const std::string& name) override;
  void DisableAllScreens();

  std::string typeName() const override { return "UIManager"; }
};
