/*
 * Switches the root objects of named screens on and off, and hands each newly requested screen to
 * the fader.
 */
#include "game/combat/level/ui_manager.h"

#include "game/combat/level/ui_fader.h"
#include "platform/log.h"

void UIManager::ShowMenu(const std::string& name, bool disableAllScreens) {
  if (disableAllScreens) DisableAllScreens();
  const UI_Screen* found = nullptr;
  // The search runs on after a match, so of two screens with the same name the later one is shown.
  for (const UI_Screen& screen : UIMenus)
    if (screen.UI_Name == name) found = &screen;
  if (found) {
    if (qv::GameObject* root = found->UI_Gameobject.get()) root->setActive(true);
  } else {
    qv::logDebug("no menu found with name: " + name);
  }
  if (UIFader* fader = UI_fader.get()) {
    // Activated before Fade, so the routine starts on an active object; the fade then waits 0.3 s
    // and takes 1 s.
    fader->gameObject().setActive(true);
    fader->Fade(UIFader::FADE::FadeIn, 1.0f, 0.3f);
  }
}

void UIManager::CloseMenu(const std::string& name) {
  for (const UI_Screen& screen : UIMenus)
    if (screen.UI_Name == name)
      if (qv::GameObject* root = screen.UI_Gameobject.get()) root->setActive(false);
}

void UIManager::DisableAllScreens() {
  for (const UI_Screen& screen : UIMenus) {
    if (qv::GameObject* root = screen.UI_Gameobject.get())
      root->setActive(false);
    else
      qv::logDebug("Null ref found in UI with name: " + screen.UI_Name);
  }
}
