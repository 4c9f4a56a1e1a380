#include "game/combat/units/input_manager.h"

#include "game/combat/units/screen_menus.h"

qv::Vec2 normalize2D(qv::Vec2 v) {
  const float l = v.length();
  return l > 1e-5f ? qv::Vec2{v.x / l, v.y / l} : qv::Vec2{};
}

void InputManager::InputEvent(qv::Vec2 d) {
  if (!onInputEvent.empty()) onInputEvent.raise(d);
}

void InputManager::CombatInputEvent(INPUTACTION action) {
  if (!onCombatInputEvent.empty()) onCombatInputEvent.raise(action);
}

void InputManager::start() {
  uiManager_ = dynamic_cast<qv::Component*>(engine().findObjectOfType<ScreenMenus>());
  UseTouchScreenInput = true;
  UseKeyboardInput = false;
  UseJoypadInput = false;
}

void InputManager::update() {
  const qv::Input& input = qv::Input::of(engine());
  if (UseKeyboardInput) KeyboardControls(input);
  if (UseJoypadInput) JoyPadControls(input);
  TouchScreenControls();
}

void InputManager::KeyboardControls(const qv::Input& input) {
  float x = 0, y = 0;
  if (input.key(Left)) x = -1;
  if (input.key(Right)) x = 1;  // right wins
  if (input.key(Up)) y = 1;
  if (input.key(Down)) y = -1;  // down wins
  dir = {x, y};
  InputEvent(dir);  // raw; the touch step raises it again, normalised

  if (input.keyDown(PunchKey)) CombatInputEvent(INPUTACTION::PUNCH);
  if (input.keyDown(KickKey)) CombatInputEvent(INPUTACTION::KICK);
  if (input.keyDown(JumpKey)) CombatInputEvent(INPUTACTION::JUMP);
  defendKeyDown = input.key(DefendKey);
}

void InputManager::JoyPadControls(const qv::Input& input) {
  // No dead zone: any deflection long enough to normalise gives a unit vector.
  dir = {input.axis(qv::kAxisJoypadLeftRight), input.axis(qv::kAxisJoypadUpDown)};
  InputEvent(normalize2D(dir));

  if (input.joystickButtonDown(JoypadPunch)) CombatInputEvent(INPUTACTION::PUNCH);
  if (input.joystickButtonDown(JoypadKick)) CombatInputEvent(INPUTACTION::KICK);
  // Every frame while held (the keyboard jumps only on the press); movement ignores repeats.
  if (input.joystickButton(JoypadJump)) CombatInputEvent(INPUTACTION::JUMP);
  defendKeyDown = input.joystickButton(JoypadDefend);
}

void InputManager::TouchScreenControls() {
  // Raised every frame, also without input.
  InputEvent(normalize2D(dir));
  ScreenMenus* menus = uiManager();
  if (!menus) return;
  if (UseTouchScreenInput && !TouchScreenActive) {
    menus->ShowMenu(kTouchScreenControls, false);
    TouchScreenActive = true;
  } else if (!UseTouchScreenInput && TouchScreenActive) {
    TouchScreenActive = false;
    menus->CloseMenu(kTouchScreenControls);
  }
}

ScreenMenus* InputManager::uiManager() const { return dynamic_cast<ScreenMenus*>(uiManager_.get()); }
