// The round clock: its label, its single time-up, stopping, pausing and training.
#include "game/battle/timer.h"

#include <gtest/gtest.h>

#include "game/battle/global_player_data.h"
#include "game/combat/units/cam_slow_motion_delay.h"
#include "game/services/analytics_fixture.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace qv::test {
namespace {

using Wux::TImer;

// Builds a clock with a label and a pause overlay, steps the engine frame by frame and counts the
// time-up events. The frame length is fixed, so the remaining time after a number of frames can be
// worked out by hand: at the default step 60 frames make one second.
class RoundTimer : public AnalyticsTest {
 protected:
  /// A clock of `seconds` with its label and pause overlay, started up (one frame).
  TImer& makeTimer(int seconds = 3) {
    // The fields are filled inside build() so that they are in place before the clock starts up;
    // the start then sees the 7 set below.
    TImer* made = engine.build([&] {
      GameObject& label = engine.createObject("Timer");
      text = &label.addComponent<Text>();
      overlay = &engine.createObject("PauseAlert");
      GameObject& o = engine.createObject("Clock");
      auto& t = o.addComponent<TImer>();
      t.lblTimer = text;
      t.pauseAlert = overlay;
      t.maxSeconds = seconds;
      t.time = 7;  // what the scene gave the field
      t.onTimesUp.add([this](GameObject*) { ++timesUp; });
      return &t;
    });
    frames(1);
    return *made;
  }
  // The cast relies on the fixture's engine running on a FixedClock; with another clock type it
  // would be undefined behaviour.
  void setFrame(double seconds) { static_cast<FixedClock&>(engine.clock()).setStep(seconds); }

  std::vector<std::string> appEvents() const { return events(Client::AppEvents); }

  Text* text = nullptr;
  GameObject* overlay = nullptr;
  int timesUp = 0;
};

TEST_F(RoundTimer, LabelRoundsHalvesToEvenAndNeverShowsASign) {
  struct Case {
    float seconds;
    const char* label;
  };
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Slightly negative times, such
  // as -0.7, would round to -1 and must be shown as 0.
  const Case cases[] = {{60, "60"}, {2.5f, "2"}, {3.5f, "4"}, {0.5f, "0"},   {2.49f, "2"},
                        {2.51f, "3"}, {-0.2f, "0"}, {-0.5f, "0"}, {-0.7f, "0"}, {0, "0"}};
  for (const Case& c : cases) EXPECT_EQ(TImer::labelFor(c.seconds), c.label) << c.seconds;
}

TEST_F(RoundTimer, RoundLengthComesFromTheSettings) {
  // Set before the component is created, since the length is read on creation; the checks below
  // run without a single frame.
  Settings::global().set("game.round_seconds", "45");
  TImer& t = engine.createObject("Clock").addComponent<TImer>();
  EXPECT_EQ(t.maxSeconds, 45);
  EXPECT_FLOAT_EQ(t.time, 45);
}

TEST_F(RoundTimer, SceneStartShowsTheTimeTheSceneGaveAndWaitsIdle) {
  TImer& t = makeTimer(3);
  EXPECT_EQ(text->text, "7");  // the field's value before the start filled it
  EXPECT_TRUE(t.stop);
  EXPECT_FALSE(t.timerStart);
  // The start writes the label first and fills the time afterwards, so label and field differ
  // until the clock runs.
  EXPECT_FLOAT_EQ(t.time, 3);
  EXPECT_FALSE(overlay->activeSelf());
  frames(300);
  EXPECT_FLOAT_EQ(t.time, 3);
  EXPECT_EQ(timesUp, 0);
}

TEST_F(RoundTimer, TimesUpOnceOnTheFrameAfterTheTimeRanOut) {
  TImer& t = makeTimer(1);
  t.startTimer();
  // Three frames use 0.9 of the 1 s; the fourth takes the remaining 0.1 to -0.2.
  setFrame(0.3);
  frames(3);  // 0.1 s left
  EXPECT_EQ(text->text, "0");
  EXPECT_EQ(timesUp, 0);
  frames(1);  // overshoots below 0: the label shows 0, the event waits a frame
  EXPECT_LT(t.time, 0);
  EXPECT_EQ(text->text, "0");
  EXPECT_EQ(timesUp, 0);
  frames(1);
  EXPECT_EQ(timesUp, 1);
  EXPECT_TRUE(t.stop);
  // Only `stop` marks the end of the round; timerStart stays set until a reset.
  EXPECT_TRUE(t.timerStart);
  frames(50);
  EXPECT_EQ(timesUp, 1);
}

TEST_F(RoundTimer, StoppingKeepsTheTimeAndResettingFillsIt) {
  TImer& t = makeTimer(10);
  t.startTimer();
  setFrame(0.25);
  // Eight frames of 0.25 s use 2 s, so 8 of the 10 remain, and the 20 frames after the stop must
  // not change that.
  frames(8);
  t.stopTimerOnly();
  frames(20);
  EXPECT_FLOAT_EQ(t.time, 8);
  EXPECT_EQ(text->text, "8");
  t.resetNStopTimer();
  EXPECT_FLOAT_EQ(t.time, 10);
  EXPECT_TRUE(t.stop);
  EXPECT_FALSE(t.timerStart);
  EXPECT_EQ(timesUp, 0);
}

TEST_F(RoundTimer, PauseHoldsTheClockAndRestoresTheTimeScaleInForce) {
  TImer& t = makeTimer(10);
  t.startTimer();
  // A scale other than 1 shows that resuming restores the earlier value and not simply normal
  // speed.
  engine.time().setTimeScale(0.5);
  t.PauseOrResumeGame();
  EXPECT_TRUE(t.isPaused());
  EXPECT_DOUBLE_EQ(engine.time().timeScale(), 0);
  EXPECT_TRUE(overlay->activeSelf());
  EXPECT_EQ(appEvents().back(), "Game_Paused");
  const float held = t.time;
  frames(120);
  EXPECT_FLOAT_EQ(t.time, held);

  t.PauseOrResumeGame();
  EXPECT_FALSE(t.isPaused());
  EXPECT_DOUBLE_EQ(engine.time().timeScale(), 0.5);
  EXPECT_FALSE(overlay->activeSelf());
  frames(60);
  // One real second at half speed takes 0.5 s off the clock. The tolerance absorbs the rounding of
  // 60 small subtractions.
  EXPECT_NEAR(t.time, held - 0.5f, 1e-3);
}

TEST_F(RoundTimer, APauseHoldsWhenAHitsSlowMotionEndsBehindIt) {
  TImer& t = makeTimer(10);
  t.startTimer();
  auto& slow = engine.createObject("Camera").addComponent<CamSlowMotionDelay>();
  slow.StartSlowMotionDelay(0.2f);
  // Lets the slow motion take hold, so the pause begins while time is already slowed.
  frames(1);
  t.PauseOrResumeGame();
  const float held = t.time;
  frames(30);  // half a second of real time: the slow motion is over
  // The end of the slow motion must not write its normal scale over the pause's 0, or the clock
  // would run behind the overlay.
  EXPECT_DOUBLE_EQ(engine.time().timeScale(), 0);
  EXPECT_FLOAT_EQ(t.time, held);
  t.PauseOrResumeGame();
  EXPECT_DOUBLE_EQ(engine.time().timeScale(), 1) << "the battle does not stay in slow motion";
}

TEST_F(RoundTimer, PauseIsIgnoredWhenTheClockIsNotRunning) {
  TImer& t = makeTimer(1);
  // Checks that a pause request changes neither the time scale nor the overlay and sends no event;
  // `when` names the failing situation in the output.
  auto expectIgnored = [&](const char* when) {
    const size_t logged = appEvents().size();
    t.PauseOrResumeGame();
    EXPECT_DOUBLE_EQ(engine.time().timeScale(), 1) << when;
    EXPECT_FALSE(overlay->activeSelf()) << when;
    EXPECT_EQ(appEvents().size(), logged) << when;
  };
  expectIgnored("countdown");
  t.startTimer();
  t.stopTimerOnly();
  expectIgnored("stopped after a death");
  t.startTimer();
  // The clock needs 60 frames for its second and one more to report it, so 70 leave a margin.
  frames(70);
  ASSERT_EQ(timesUp, 1);
  expectIgnored("timed out");
}

TEST_F(RoundTimer, TrainingRunsTheClockUnseen) {
  // Set before the clock is built, because its start hides the label.
  Wux::GlobalPlayerData::isTraining = true;
  TImer& t = makeTimer(1);
  EXPECT_FALSE(text->gameObject().activeSelf());
  t.startTimer();
  frames(70);
  EXPECT_EQ(timesUp, 1);
}

TEST_F(RoundTimer, WithoutALabelTheClockNeverRuns) {
  TImer& t = makeTimer(1);
  // Removed after the start-up, so the clock was set up normally and only its running is affected.
  t.lblTimer.reset();
  t.startTimer();
  // Two seconds on a one-second clock would be ample for a time-up if it ran.
  frames(120);
  EXPECT_FLOAT_EQ(t.time, 1);
  EXPECT_EQ(timesUp, 0);
}

}  // namespace
}  // namespace qv::test
