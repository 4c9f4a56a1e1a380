// The pause of a level scene, which has no round clock to pause through: the whole game frozen
// at a time scale of 0 behind the pause overlay, and the time scale of before restored on
// resume. A level can be paused only while it is being played: not once its last wave is
// cleared, nor after the player has fallen.
#pragma once

#include <string>

#include "platform/engine.h"

class EnemyWaveSystem;
class HealthSystem;
class InputManager;

class LevelPause : public qv::Component {
 public:
  /// The pause overlay; shown exactly while paused.
  qv::Handle<qv::GameObject> pauseAlert;
  /// The pause button; shown while the level can be paused.
  qv::Handle<qv::GameObject> pauseButton;
  /// The level's waves: a level whose waves are all cleared is over.
  qv::Handle<EnemyWaveSystem> waves;

  LevelPause();

  /// Pauses a level being played, or resumes a paused one; otherwise nothing.
  void PauseOrResumeGame();
  bool isPaused() const { return paused_; }
  /// Ends a pause without resuming the level, for leaving it while paused: the caller sets the
  /// time scale, and the pause no longer holds it at 0.
  void abandonPause() { paused_ = false; }
  /// The level is being played: waves left to fight and the player standing.
  bool canPause() const;

  std::string typeName() const override { return "LevelPause"; }

 protected:
  void start() override;
  void update() override;
  void lateUpdate() override;

 private:
  void setInputEnabled(bool enabled);

  bool paused_ = false;
  /// The time scale in force when the game was paused; restored on resume.
  double resumeScale_ = 1;
  qv::Handle<HealthSystem> playerHealth_;
  /// The input switched off while paused.
  qv::Handle<InputManager> input_;
};
