#include "game/combat/units/flicker_effect.h"

#include <cmath>

#include "game/combat/units/math_utilities.h"

void FlickerEffect::start() { startRoutine(FlickerRoutine(), "FlickerRoutine"); }

qv::Routine FlickerEffect::FlickerRoutine() {
  co_await qv::waitSeconds(pauzeBeforeStart);
  qv::Engine& e = engine();
  float t = 0;
  while (t < 1) {
    const float f = qv::lerp(flickerSpeedStart, flickerSpeedEnd, MathUtilities::Coserp(0, 1, t));
    const bool on = std::sin(f * static_cast<float>(e.time().time())) > 0;
    for (qv::GameObject* g : GFX)
      if (g) g->setActive(on);
    // A Duration of 0 ends the blinking at once instead of dividing by it.
    t += Duration > 0 ? static_cast<float>(e.time().deltaTime()) / Duration : 1.0f;
    co_await qv::nextFrame();
  }
  for (qv::GameObject* g : GFX)
    if (g) g->setActive(false);
  if (DestroyOnFinish) e.destroy(gameObject());
}
