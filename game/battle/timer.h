// The round clock of the battle scene: counts the round down in game time, shows the whole
// seconds left and raises onTimesUp once the time has run out. It also pauses and resumes the
// whole game through the global time scale, showing the pause overlay meanwhile.
//
// The class name's capital I is intended: scenes and the battle controller know it by it.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/event.h"

namespace qv {
class Text;
}

namespace Wux {

class TImer : public qv::Component {
 public:
  /// Listeners take one scene object; the timer raises it with none.
  using TimesUp = qv::Event<qv::GameObject*>;

  /// Shows the remaining seconds; without it the clock does not run.
  qv::Handle<qv::Text> lblTimer;
  /// Length of a round in seconds (the setting "game.round_seconds", 60 without it).
  int maxSeconds = 60;
  /// The clock is halted: not started, stopped, timed out or paused.
  bool stop = true;
  /// Remaining seconds.
  float time = 60;
  /// The time scale in force when the game was paused.
  float gameTime = 1;
  /// Started in this round and not stopped by the controller.
  bool timerStart = false;
  /// The pause overlay; hidden except while paused.
  qv::Handle<qv::GameObject> pauseAlert;
  /// Raised once when the time has run out.
  TimesUp onTimesUp;

  TImer();

  void startTimer();
  /// Halts the clock and fills it again.
  void resetNStopTimer();
  /// Halts the clock, keeping the time left.
  void stopTimerOnly();
  /// Pauses a running clock (and the game), or resumes a paused one; otherwise nothing.
  void PauseOrResumeGame();
  bool isPaused() const { return paused_; }
  /// Ends a pause without resuming the round, for leaving the battle while paused: the caller
  /// sets the time scale, and the pause no longer holds it at 0.
  void abandonPause() { paused_ = false; }

  /// The label text of a remaining time: whole seconds, halves to even, never below 0.
  static std::string labelFor(float seconds);

  std::string typeName() const override { return "TImer"; }

 protected:
  void start() override;
  void update() override;
  void lateUpdate() override;

 private:
  void writeLabel();
  bool paused_ = false;
};

}  // namespace Wux
