#include "game/combat/units/button_flicker.h"

#include <cmath>

#include "platform/ui.h"

namespace {
constexpr const char* kRoutine = "ButtonFlicker";
}

void ButtonFlicker::StartButtonFlicker() {
  stopRoutine(kRoutine);
  startRoutine(FlickerRoutine(), kRoutine);
}

qv::Routine ButtonFlicker::FlickerRoutine() {
  qv::Engine& e = engine();
  float t = 0;
  while (t < flickerDuration) {
    if (buttonText) buttonText->setEnabled(std::sin(static_cast<float>(e.time().time()) * flickerSpeed) > 0);
    t += static_cast<float>(e.time().deltaTime());
    co_await qv::nextFrame();
  }
  if (buttonText) buttonText->setEnabled(true);
}

void ButtonFlicker::onDisable() {
  // Disabling does not end routines by itself: stop the blinking so the text stays shown.
  stopRoutine(kRoutine);
  if (buttonText) buttonText->setEnabled(true);
}
