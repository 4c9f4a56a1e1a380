#include "game/combat/units/desktop_touch_bridge.h"

#include "game/combat/units/input_manager.h"
#include "game/combat/units/ui_button.h"
#include "game/combat/units/ui_joystick.h"

void DesktopTouchBridge::awake() { bindings = KeyBindings::fromSettings(); }

void DesktopTouchBridge::onEnable() {
  findControls();
  pump_.bridge = this;
  engine().addSystem(pump_, qv::SystemPriority::Game);
}

void DesktopTouchBridge::findControls() {
  stick_ = gameObject().getComponentInChildren<UIJoystick>(true);
  buttons_ = {};
  for (UIButton* b : gameObject().getComponentsInChildren<UIButton>(true)) {
    if (b->updateEveryFrame) {
      buttons_[Defend] = b;
      continue;
    }
    switch (b->actionDown) {
      case INPUTACTION::PUNCH: buttons_[Punch] = b; break;
      case INPUTACTION::KICK: buttons_[Kick] = b; break;
      case INPUTACTION::JUMP: buttons_[Jump] = b; break;
      default: break;
    }
  }
}

qv::PointerEvent DesktopTouchBridge::pointerAt(qv::Vec2 position, qv::GameObject* pressed) const {
  qv::PointerEvent e;
  e.pointerId = kBridgePointer;
  e.position = position;
  e.pressPosition = position;
  e.pressed = pressed;
  e.hovered = pressed;
  return e;
}

void DesktopTouchBridge::pump() {
  const qv::Input& input = qv::Input::of(engine());
  driveStick(input);
  driveButton(Punch, KeyBindings::anyHeld(input, bindings.punch) || KeyBindings::anyHeld(input, bindings.padPunch));
  driveButton(Kick, KeyBindings::anyHeld(input, bindings.kick) || KeyBindings::anyHeld(input, bindings.padKick));
  driveButton(Defend, KeyBindings::anyHeld(input, bindings.defend) || KeyBindings::anyHeld(input, bindings.padDefend));
  driveButton(Jump, KeyBindings::anyHeld(input, bindings.jump) || KeyBindings::anyHeld(input, bindings.padJump));
}

void DesktopTouchBridge::driveStick(const qv::Input& input) {
  if (!stick_ || !stick_->isActiveAndEnabled()) return;
  qv::Vec2 want;
  if (KeyBindings::anyHeld(input, bindings.left)) want.x = -1;
  if (KeyBindings::anyHeld(input, bindings.right)) want.x = 1;
  if (KeyBindings::anyHeld(input, bindings.up)) want.y = 1;
  if (KeyBindings::anyHeld(input, bindings.down)) want.y = -1;
  const qv::Vec2 pad{input.axis(qv::kAxisJoypadLeftRight), input.axis(qv::kAxisJoypadUpDown)};
  if (pad.length() > stickDeadZone) want = pad;

  if (want == qv::Vec2{}) {
    if (stickHeld_) {
      auto e = pointerAt(stick_->screenPointFor(stickOffset_), &stick_->gameObject());
      stick_->onPointerUp(e);
      stickHeld_ = false;
    }
    return;
  }
  // The stick gives direction only: push the knob all the way.
  const qv::Vec2 offset = normalize2D(want) * stick_->radius;
  if (!stickHeld_) {
    if (stick_->held()) return;  // a finger (the mouse) has it
    auto e = pointerAt(stick_->screenPointFor(offset), &stick_->gameObject());
    stick_->onPointerDown(e);
    stickHeld_ = true;
  } else if (offset != stickOffset_) {
    auto e = pointerAt(stick_->screenPointFor(offset), &stick_->gameObject());
    e.dragging = true;
    stick_->onDrag(e);
  }
  stickOffset_ = offset;
}

void DesktopTouchBridge::driveButton(Control control, bool held) {
  UIButton* button = buttons_[control].get();
  if (!button || !button->isActiveAndEnabled() || held == held_[control]) return;
  held_[control] = held;
  auto e = pointerAt({}, &button->gameObject());
  if (held)
    button->onPointerDown(e);
  else
    button->onPointerUp(e);
}

void DesktopTouchBridge::onDisable() {
  engine().removeSystem(pump_);
  // Let go of everything this bridge holds.
  if (stickHeld_ && stick_ && !stick_->destroyed()) {
    auto e = pointerAt({}, &stick_->gameObject());
    stick_->onPointerUp(e);
  }
  stickHeld_ = false;
  for (int c = 0; c < ControlCount; ++c) {
    UIButton* b = buttons_[static_cast<size_t>(c)].get();
    if (held_[static_cast<size_t>(c)] && b && !b->destroyed()) {
      auto e = pointerAt({}, &b->gameObject());
      b->onPointerUp(e);
    }
    held_[static_cast<size_t>(c)] = false;
  }
}
