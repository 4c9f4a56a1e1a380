#include "game/combat/units/cam_slow_motion_delay.h"

#include "game/combat/units/game_settings.h"

namespace {
constexpr const char* kRoutine = "SlowMotionRoutine";
}

void CamSlowMotionDelay::StartSlowMotionDelay(float duration) {
  stopRoutine(kRoutine);
  startRoutine(SlowMotionRoutine(duration), kRoutine);
}

qv::Routine CamSlowMotionDelay::SlowMotionRoutine(float duration) {
  qv::Engine& e = engine();
  e.time().setTimeScale(slowMotionTimeScale);
  const double startedAt = e.time().unscaledTime();
  // A hair of slack: real time is a sum of frame lengths, the duration a float.
  while (e.time().unscaledTime() - startedAt + 1e-6 < duration) co_await qv::nextFrame();
  auto settings = GameSettings::find(e);
  e.time().setTimeScale(settings ? settings->timeScale : 1.0f);
}
