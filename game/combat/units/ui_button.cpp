#include "game/combat/units/ui_button.h"

#include "game/combat/units/input_manager.h"

void UIButton::onPointerDown(qv::PointerEvent& /*e*/) {
  InputManager::CombatInputEvent(actionDown);
  pressed = true;
}

void UIButton::onPointerUp(qv::PointerEvent& /*e*/) {
  InputManager::CombatInputEvent(actionUp);
  pressed = false;
}

void UIButton::update() {
  if (updateEveryFrame) InputManager::OnDefendButtonPress(pressed);
}

void UIButton::onDisable() {
  // A button hidden under a finger gets no release: let it go here, or defence stays held.
  if (!pressed) return;
  pressed = false;
  if (updateEveryFrame) InputManager::OnDefendButtonPress(false);
}
