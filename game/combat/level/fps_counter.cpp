/*
 * Measures the frame rate over an interval rather than per frame, and writes it to the label. When
 * the settings are missing or the option is off, the whole object is destroyed before any sampling
 * begins.
 */
#include "game/combat/level/fps_counter.h"

#include <cmath>

#include "game/combat/units/game_settings.h"
#include "platform/ui.h"

void FPSCounter::start() {
  auto settings = GameSettings::find(engine());
  if (!settings || !settings->showFPSCounter) {
    engine().destroy(gameObject());
    return;
  }
  if (qv::Text* label = text.get()) label->setEnabled(true);
  startRoutine(CountRoutine(), "CountRoutine");
}

qv::Routine FPSCounter::CountRoutine() {
  for (;;) {
    const std::int64_t frames = engine().time().frameCount();
    const double since = engine().time().unscaledTime();
    // A zero or negative frequency falls back to half a second, so the endless loop still waits on
    // each pass.
    co_await qv::waitRealSeconds(frequency > 0 ? frequency : 0.5);
    const double seconds = engine().time().unscaledTime() - since;
    if (seconds <= 0) continue;
    // Thirty frames in 0.5 s give 60. Unscaled time keeps slow motion from distorting the figure,
    // and the check above avoids dividing by zero.
    FramesPerSec = static_cast<int>(std::lround(static_cast<double>(engine().time().frameCount() - frames) / seconds));
    if (qv::Text* label = text.get()) label->text = "FPS:" + std::to_string(FramesPerSec);
  }
}
