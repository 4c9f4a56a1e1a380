#include <algorithm>
#include <cmath>

#include "platform/ui.h"
#include "platform/ui/tree.h"

namespace qv {

// ---------------------------------------------------------------------------------------------
// Selectable

void Selectable::awake() {
  if (!targetGraphic) targetGraphic = gameObject().getComponent<Graphic>();
}

bool Selectable::isInteractable() const {
  if (!interactable) return false;
  for (const Transform* t = &transform(); t; t = t->parent())
    for (auto* group : t->gameObject().getComponents<CanvasGroup>())
      if (group->enabled() && !group->interactable) return false;
  return true;
}

void Selectable::applyTint() {
  if (!targetGraphic) return;
  if (transition == Transition::None) {
    targetGraphic->setTint(Color::white());
    return;
  }
  const Color c = !isInteractable() ? colors.disabled
                  : isPressed()     ? colors.pressed
                  : isHovered()     ? colors.highlighted
                                    : colors.normal;
  targetGraphic->setTint(c);
}

void Selectable::onEnable() { applyTint(); }

void Selectable::onDisable() {
  pressedBy_ = hoveredBy_ = 0;
  if (targetGraphic) targetGraphic->setTint(Color::white());
}

void Selectable::onPointerDown(PointerEvent&) {
  if (!isInteractable()) return;
  ++pressedBy_;
  applyTint();
}

void Selectable::onPointerUp(PointerEvent&) {
  if (pressedBy_ > 0) --pressedBy_;
  applyTint();
}

void Selectable::onPointerEnter(PointerEvent&) {
  ++hoveredBy_;
  applyTint();
}

void Selectable::onPointerExit(PointerEvent&) {
  if (hoveredBy_ > 0) --hoveredBy_;
  applyTint();
}

// ---------------------------------------------------------------------------------------------
// Button

void Button::click() {
  if (isInteractable()) onClick.invoke();
}

void Button::onPointerClick(PointerEvent&) { click(); }

// ---------------------------------------------------------------------------------------------
// Slider

void Slider::awake() {
  Selectable::awake();
  set(value_, false);
}

void Slider::setValue(float v) { set(v, true); }

void Slider::setValueWithoutNotify(float v) { set(v, false); }

float Slider::normalizedValue() const {
  return maxValue > minValue ? clamp01((value_ - minValue) / (maxValue - minValue)) : 0;
}

void Slider::set(float v, bool notify) {
  if (!std::isfinite(v)) v = minValue;
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  const bool changed = v != value_;
  value_ = v;
  updateVisuals();
  if (changed && notify) onValueChanged.invoke(v);
}

void Slider::updateVisuals() {
  const float n = normalizedValue();
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  if (fillRect) {
    Vec2 mn{0, 0}, mx{1, 1};
    float& lo = horizontal ? mn.x : mn.y;
    float& hi = horizontal ? mx.x : mx.y;
    if (reversed)
      lo = 1 - n;
    else
      hi = n;
    fillRect->anchorMin = mn;
    fillRect->anchorMax = mx;
  }
  if (handleRect) {
    const float at = reversed ? 1 - n : n;
    handleRect->anchorMin = horizontal ? Vec2{at, 0} : Vec2{0, at};
    handleRect->anchorMax = horizontal ? Vec2{at, 1} : Vec2{1, at};
  }
}

void Slider::setFromPointer(const PointerEvent& e) {
  auto* rt = gameObject().getComponent<RectTransform>();
  if (!rt) return;
  const Rect r = rt->screenRect();
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const float extent = horizontal ? r.width : r.height;
  if (!(extent > 0)) return;
  float t = clamp01(horizontal ? (e.position.x - r.x) / extent : (e.position.y - r.y) / extent);
  if (reversed) t = 1 - t;
  setValue(minValue + t * (maxValue - minValue));
}

void Slider::onPointerDown(PointerEvent& e) {
  Selectable::onPointerDown(e);
  if (isInteractable()) setFromPointer(e);
}

void Slider::onDrag(PointerEvent& e) {
  if (isInteractable()) setFromPointer(e);
}

}  // namespace qv
