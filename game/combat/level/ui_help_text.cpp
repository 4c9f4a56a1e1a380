/*
 * Waits, slides the panel up by its own height and optionally destroys it, while update removes it
 * early once touch input is in use.
 */
#include "game/combat/level/ui_help_text.h"

#include "game/combat/units/input_manager.h"
#include "platform/math.h"
#include "platform/ui.h"

float smoothStep01(float t) {
  t = qv::clamp01(t);
  // Eases in and out: 0.25 gives 0.15625, 0.5 gives 0.5, and the slope is zero at both ends.
  return t * t * (3 - 2 * t);
}

void UIHelpText::start() {
  inputmanager = engine().findObjectOfType<InputManager>();
  startRoutine(HideRoutine(), "HideRoutine");
}

void UIHelpText::update() {
  InputManager* input = inputmanager.get();
  if (input && input->UseTouchScreenInput) engine().destroy(gameObject());
}

qv::Routine UIHelpText::HideRoutine() {
  co_await qv::waitSeconds(MenuDisplayTime);
  if (auto* rect = gameObject().getComponent<qv::RectTransform>()) {
    const qv::Vec2 from = rect->anchoredPosition;
    const qv::Vec2 to = from + qv::Vec2{0, rect->localRect().height};
    float t = 0;
    while (LerpTime > 0 && t < 1) {
      rect->anchoredPosition = from + (to - from) * smoothStep01(t);
      t += static_cast<float>(engine().time().deltaTime()) / LerpTime;
      co_await qv::nextFrame();
    }
    // The loop stops short of the target, so the end is set exactly, also when LerpTime is zero.
    rect->anchoredPosition = to;
  }
  if (DestroyOnFinish) engine().destroy(gameObject());
}
