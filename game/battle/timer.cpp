#include "game/battle/timer.h"

#include <algorithm>
#include <cmath>

#include "game/battle/global_player_data.h"
#include "game/services/analytics_manager.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace Wux {

TImer::TImer() {
  maxSeconds = static_cast<int>(qv::Settings::global().getNumber("game.round_seconds", 60));
  time = static_cast<float>(maxSeconds);
}

std::string TImer::labelFor(float seconds) {
  // std::nearbyint rounds halves to the even neighbour in the default rounding mode.
  const double whole = std::max(0.0, std::nearbyint(static_cast<double>(seconds)));
  return std::to_string(static_cast<long long>(whole));
}

void TImer::writeLabel() {
  if (lblTimer) lblTimer->text = labelFor(time);
}

void TImer::start() {
  if (pauseAlert) pauseAlert->setActive(false);
  writeLabel();
  timerStart = false;
  stop = true;
  time = static_cast<float>(maxSeconds);
  // Training runs the clock unseen.
  if (GlobalPlayerData::isTraining && lblTimer) lblTimer->gameObject().setActive(false);
}

void TImer::update() {
  if (stop || !lblTimer) return;
  if (time <= 0) {
    stop = true;
    onTimesUp.raise(nullptr);
    return;
  }
  time -= static_cast<float>(engine().time().deltaTime());
  writeLabel();
}

void TImer::lateUpdate() {
  // A hit's slow motion runs on the real clock and restores the time scale when it ends, also
  // while paused: the pause holds, and resuming brings back what that slow motion left.
  if (!paused_) return;
  qv::Time& clock = engine().time();
  if (clock.timeScale() != 0) {
    gameTime = static_cast<float>(clock.timeScale());
    clock.setTimeScale(0);
  }
}

void TImer::startTimer() {
  timerStart = true;
  stop = false;
  paused_ = false;
}

void TImer::resetNStopTimer() {
  stop = true;
  timerStart = false;
  paused_ = false;
  time = static_cast<float>(maxSeconds);
}

void TImer::stopTimerOnly() {
  timerStart = false;
  stop = true;
  paused_ = false;
}

void TImer::PauseOrResumeGame() {
  qv::Time& clock = engine().time();
  if (!stop && timerStart) {
    gameTime = static_cast<float>(clock.timeScale());
    clock.setTimeScale(0);
    stop = true;
    paused_ = true;
    AnalyticsManager::instance().LogPauseGame();
    if (pauseAlert) pauseAlert->setActive(true);
  } else if (paused_ && timerStart) {
    if (pauseAlert) pauseAlert->setActive(false);
    clock.setTimeScale(gameTime);
    stop = false;
    paused_ = false;
  }
}

}  // namespace Wux
