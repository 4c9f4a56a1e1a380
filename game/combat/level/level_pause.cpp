#include "game/combat/level/level_pause.h"

#include "game/combat/level/enemy_wave_system.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/input_manager.h"
#include "game/services/analytics_manager.h"

LevelPause::LevelPause() { bindMethod("PauseOrResumeGame", [this] { PauseOrResumeGame(); }); }

void LevelPause::start() {
  if (qv::GameObject* overlay = pauseAlert.get()) overlay->setActive(false);
  if (qv::GameObject* player = engine().findWithTag("Player")) playerHealth_ = player->getComponent<HealthSystem>();
}

bool LevelPause::canPause() const {
  const HealthSystem* health = playerHealth_.get();
  if (!health || health->isDead()) return false;
  const EnemyWaveSystem* w = waves.get();
  return !w || !w->allWavesCompleted();
}

void LevelPause::PauseOrResumeGame() {
  qv::Time& clock = engine().time();
  if (!paused_) {
    if (!canPause()) return;
    resumeScale_ = clock.timeScale();
    clock.setTimeScale(0);
    paused_ = true;
    setInputEnabled(false);
    Wux::AnalyticsManager::instance().LogPauseGame();
    if (qv::GameObject* overlay = pauseAlert.get()) overlay->setActive(true);
  } else {
    if (qv::GameObject* overlay = pauseAlert.get()) overlay->setActive(false);
    clock.setTimeScale(resumeScale_);
    paused_ = false;
    setInputEnabled(true);
  }
}

void LevelPause::setInputEnabled(bool enabled) {
  // Keys and pad presses made while paused must not queue blows for the moment of resuming;
  // touches stop at the overlay.
  if (!enabled) input_ = engine().findObjectOfType<InputManager>();
  if (InputManager* input = input_.get()) input->setEnabled(enabled);
}

void LevelPause::update() {
  if (qv::GameObject* button = pauseButton.get()) {
    const bool show = paused_ || canPause();
    if (button->activeSelf() != show) button->setActive(show);
  }
}

void LevelPause::lateUpdate() {
  // A slow motion runs on the real clock and restores the time scale when it ends, also while
  // paused: the pause holds, and resuming brings back what that slow motion left.
  if (!paused_) return;
  qv::Time& clock = engine().time();
  if (clock.timeScale() != 0) {
    resumeScale_ = clock.timeScale();
    clock.setTimeScale(0);
  }
}
