/*
 * Runs each fade as one named routine that moves the image's alpha frame by frame.
 */
#include "game/combat/level/ui_fader.h"

#include "platform/math.h"
#include "platform/ui.h"

namespace {
constexpr const char* kFadeRoutine = "FadeRoutine";
}

void UIFader::Fade(FADE dir, float duration, float startDelay) {
  if (!img) return;
  // Two fades running together would both write the alpha each frame.
  stopRoutine(kFadeRoutine);
  if (dir == FADE::FadeIn)
    startRoutine(FadeRoutine(1, 0, duration, startDelay, false), kFadeRoutine);
  else
    startRoutine(FadeRoutine(0, 1, duration, startDelay, true), kFadeRoutine);
}

qv::Routine UIFader::FadeRoutine(float from, float to, float duration, float startDelay, bool enabledAtEnd) {
  if (startDelay > 0) co_await qv::waitSeconds(startDelay);
  setAlpha(from, true);
  float t = 0;
  // With a duration of 1 and frames of 0.25 s, a fade-out shows 0, 0.25, 0.5 and 0.75; the line
  // after the loop sets the final 1. A zero duration goes straight there.
  while (duration > 0 && t < 1) {
    setAlpha(qv::lerp(from, to, t), true);
    t += static_cast<float>(engine().time().deltaTime()) / duration;
    co_await qv::nextFrame();
  }
  setAlpha(to, enabledAtEnd);
}

void UIFader::setAlpha(float alpha, bool enabled) {
  qv::Image* image = img.get();
  if (!image) return;
  image->color = image->color.withAlpha(alpha);
  image->setEnabled(enabled);
}
