#include "game/combat/units/touch_controls_driver.h"

#include "game/combat/units/ui_button.h"
#include "game/combat/units/ui_joystick.h"

namespace {

/// A finger reaches a control only while it is shown: active, enabled, and under no switched-off
/// canvas (the battle switches its controls' canvas off between rounds).
bool reachable(const qv::Component& control) {
  if (!control.isActiveAndEnabled()) return false;
  for (const qv::Transform* t = &control.transform(); t; t = t->parent())
    for (const qv::Canvas* canvas : t->gameObject().getComponents<qv::Canvas>())
      if (!canvas->enabled()) return false;
  return true;
}

qv::Vec2 normalize2D(qv::Vec2 v) {
  const float length = v.length();
  return length > 0 ? qv::Vec2{v.x / length, v.y / length} : qv::Vec2{};
}

}  // namespace

void TouchControlsDriver::findControls(qv::GameObject& root) {
  stick_ = root.getComponentInChildren<UIJoystick>(true);
  buttons_ = {};
  for (UIButton* b : root.getComponentsInChildren<UIButton>(true)) {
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

void TouchControlsDriver::findControls(qv::Engine& engine) {
  if (UIJoystick* stick = engine.findObjectOfType<UIJoystick>()) {
    // The controls share one screen: the stick's canvas root holds the buttons too.
    qv::Transform* root = &stick->transform();
    while (root->parent()) root = root->parent();
    findControls(root->gameObject());
  }
}

qv::PointerEvent TouchControlsDriver::pointerAt(qv::Vec2 position, qv::GameObject* pressed) const {
  qv::PointerEvent e;
  e.pointerId = pointerId_;
  e.position = position;
  e.pressPosition = position;
  e.pressed = pressed;
  e.hovered = pressed;
  return e;
}

void TouchControlsDriver::driveStick(qv::Vec2 want) {
  onDrive.raise(Drive{Drive::What::Stick, pointerId_, want, Punch, false});
  UIJoystick* stick = stick_.get();
  if (!stick || !reachable(*stick)) {
    if (stick && stickHeld_) {
      auto e = pointerAt(stick->screenPointFor(stickOffset_), &stick->gameObject());
      stick->onPointerUp(e);
    }
    stickHeld_ = false;
    return;
  }
  if (want == qv::Vec2{}) {
    if (stickHeld_) {
      auto e = pointerAt(stick->screenPointFor(stickOffset_), &stick->gameObject());
      stick->onPointerUp(e);
      stickHeld_ = false;
    }
    return;
  }
  // Direction only: the knob goes all the way.
  const qv::Vec2 offset = normalize2D(want) * stick->radius;
  if (!stickHeld_) {
    if (stick->held()) return;  // another finger (the mouse) has it
    auto e = pointerAt(stick->screenPointFor(offset), &stick->gameObject());
    stick->onPointerDown(e);
    stickHeld_ = true;
  } else if (offset != stickOffset_) {
    auto e = pointerAt(stick->screenPointFor(offset), &stick->gameObject());
    e.dragging = true;
    stick->onDrag(e);
  }
  stickOffset_ = offset;
}

void TouchControlsDriver::driveButton(Control control, bool held) {
  onDrive.raise(Drive{Drive::What::Button, pointerId_, {}, control, held});
  UIButton* button = buttons_[control].get();
  if (button && held_[control] && !reachable(*button)) {
    auto e = pointerAt({}, &button->gameObject());
    button->onPointerUp(e);  // the control went away under the finger
    held_[control] = false;
  }
  if (!button || !reachable(*button) || held == held_[control]) return;
  held_[control] = held;
  auto e = pointerAt({}, &button->gameObject());
  if (held)
    button->onPointerDown(e);
  else
    button->onPointerUp(e);
}

void TouchControlsDriver::releaseAll() {
  onDrive.raise(Drive{Drive::What::ReleaseAll, pointerId_, {}, Punch, false});
  if (UIJoystick* stick = stick_.get(); stick && stickHeld_) {
    auto e = pointerAt({}, &stick->gameObject());
    stick->onPointerUp(e);
  }
  stickHeld_ = false;
  for (size_t c = 0; c < ControlCount; ++c) {
    UIButton* b = buttons_[c].get();
    if (held_[c] && b) {
      auto e = pointerAt({}, &b->gameObject());
      b->onPointerUp(e);
    }
    held_[c] = false;
  }
}

bool TouchControlsDriver::hasControls() const { return static_cast<bool>(stick_); }
