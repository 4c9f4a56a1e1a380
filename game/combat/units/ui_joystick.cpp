#include "game/combat/units/ui_joystick.h"

#include <limits>

#include "game/combat/units/input_manager.h"

namespace {
qv::Vec2 mul(qv::Vec2 a, qv::Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

void UIJoystick::onEnable() {
  inputmanager = engine().findObjectOfType<InputManager>();
  returnToStartPos = true;
  held_ = false;
  parentRect = gameObject().getComponent<qv::RectTransform>();
  if (handle) handle->transform().setParent(&transform(), false);
}

void UIJoystick::onDisable() {
  // A stick that goes away under a finger must not leave the unit walking.
  if (held_ && inputmanager) inputmanager->dir = {};
  held_ = false;
  setKnob({});
}

qv::Vec2 UIJoystick::knobOffset() const { return handle ? handle->anchoredPosition : qv::Vec2{}; }

qv::Vec2 UIJoystick::Coordinates() const {
  const qv::Vec2 offset = knobOffset();
  if (offset.length() >= radius) return normalize2D(offset);
  return radius > 0 ? offset * (1.0f / radius) : qv::Vec2{};
}

qv::Vec2 UIJoystick::anchorReference() const {
  if (!handle || !parentRect) return {};
  const qv::Rect r = parentRect->localRect();
  const qv::Vec2 anchor = (handle->anchorMin + handle->anchorMax) * 0.5f;
  return mul(anchor - parentRect->pivot, r.size());
}

void UIJoystick::setKnob(qv::Vec2 offset) {
  if (handle) handle->anchoredPosition = offset;
}

void UIJoystick::moveKnob(const qv::PointerEvent& e) {
  if (!handle || !parentRect) return;
  qv::Vec2 local;
  if (parentRect->screenToLocal(e.position, local)) setKnob(local - anchorReference());
  qv::Vec2 offset = knobOffset();
  if (offset.length() > radius) setKnob(normalize2D(offset) * radius);
}

qv::Vec2 UIJoystick::screenPointFor(qv::Vec2 offset) const {
  if (!parentRect) return {};
  const qv::Rect local = parentRect->localRect();
  const qv::Rect screen = parentRect->screenRect();
  const float scale = local.width > 0 ? screen.width / local.width : 1.0f;
  const qv::Vec2 pivot = screen.min() + mul(screen.size(), parentRect->pivot);
  return pivot + (offset + anchorReference()) * scale;
}

void UIJoystick::onPointerDown(qv::PointerEvent& e) {
  returnToStartPos = false;
  held_ = true;
  moveKnob(e);
  if (inputmanager) inputmanager->dir = normalize2D(knobOffset());
}

void UIJoystick::onDrag(qv::PointerEvent& e) {
  moveKnob(e);
  if (inputmanager) inputmanager->dir = normalize2D(knobOffset());
}

void UIJoystick::onPointerUp(qv::PointerEvent& /*e*/) {
  returnToStartPos = true;
  held_ = false;
  // Movement stops as soon as the knob starts back, whichever of the stick and the input
  // manager runs first in the frame.
  if (inputmanager) inputmanager->dir = {};
}

void UIJoystick::update() {
  if (!returnToStartPos) return;
  const qv::Vec2 offset = knobOffset();
  if (offset.length() <= std::numeric_limits<float>::min()) {
    returnToStartPos = false;
    return;
  }
  setKnob(offset - offset * (autoReturnSpeed * static_cast<float>(engine().time().deltaTime())));
  if (inputmanager) inputmanager->dir = {};
}
