/*
 * Feeds scripts of JSON lines to the engine's input and checks what a component sees of them,
 * frame by frame. The sampler adds one string per update, the frame number and a tag for each
 * state that is on, so a test compares a whole timeline at once. It has to be created before the
 * fixture's run helper, which loads the script, adds the runner as a system and ticks the frames.
 */
#include <gmock/gmock.h>

#include "platform/headless/script_input.h"
#include "platform/input.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

/// Samples the input in its every-frame hook, as the game's input manager does.
struct Sampler : Component {
  std::vector<std::string> seen;
  void update() override {
    auto& in = Input::of(engine());
    std::string s = std::to_string(engine().time().frameCount()) + ":";
    if (in.keyDown(Key::Z)) s += "Zdown ";
    if (in.key(Key::Z)) s += "Zheld ";
    if (in.keyUp(Key::Z)) s += "Zup ";
    if (in.key(Key::C)) s += "Cheld ";
    if (in.joystickButtonDown(0)) s += "J0down ";
    if (in.joystickButton(0)) s += "J0held ";
    seen.push_back(s);
  }
};

class InputScript : public EngineTest {
 protected:
  void run(const std::string& script, int n) {
    std::string error;
    registerScriptInput(runner);
    ASSERT_TRUE(runner.load(script, error)) << error;
    engine.addSystem(runner, SystemPriority::Script);
    frames(n);
  }
  ScriptRunner runner;
};

TEST_F(InputScript, TappedKeyIsPressedThisFrameForExactlyOneFrame) {
  auto& s = engine.createObject("s").addComponent<Sampler>();
  // A tap goes down in its own frame and comes up in the next. The second tap falls on the frame
  // in which the first comes up, so frame 3 shows down, held and up together.
  run("{\"frame\":2,\"kind\":\"key\",\"key\":\"Z\"}\n{\"frame\":3,\"kind\":\"key\",\"key\":\"Z\"}\n", 5);
  EXPECT_THAT(s.seen, ::testing::ElementsAre("1:", "2:Zdown Zheld ", "3:Zdown Zheld Zup ", "4:Zup ", "5:"));
}

TEST_F(InputScript, PressedKeyIsHeldUntilReleased) {
  auto& s = engine.createObject("s").addComponent<Sampler>();
  // Key names ignore case, and events need not stand in frame order: the joypad line comes last
  // but acts in frame 2.
  run("{\"frame\":2,\"kind\":\"key\",\"key\":\"c\",\"action\":\"press\"}\n"
      "{\"frame\":4,\"kind\":\"key\",\"key\":\"C\",\"action\":\"release\"}\n"
      "{\"frame\":2,\"kind\":\"joypad\",\"button\":0,\"action\":\"press\"}\n",
      4);
  EXPECT_THAT(s.seen, ::testing::ElementsAre("1:", "2:Cheld J0down J0held ", "3:Cheld J0held ", "4:J0held "));
}

TEST_F(InputScript, StickFeedsTheJoypadAxesAndBadEventsAreWarnings) {
  LogCapture logs;
  // Only the stick line is good. The unknown key, the button number and the unknown action give
  // one warning each.
  run("{\"frame\":1,\"kind\":\"stick\",\"x\":-1,\"y\":0.5}\n"
      "{\"frame\":1,\"kind\":\"key\",\"key\":\"Nope\"}\n"
      "{\"frame\":1,\"kind\":\"joypad\",\"button\":40}\n"
      "{\"frame\":1,\"kind\":\"key\",\"key\":\"Z\",\"action\":\"hold\"}\n",
      1);
  auto& in = Input::of(engine);
  EXPECT_EQ(in.axis(kAxisJoypadLeftRight), -1.0f);
  EXPECT_EQ(in.axis(kAxisJoypadUpDown), 0.5f);
  EXPECT_EQ(in.axis("Never fed"), 0.0f);
  EXPECT_EQ(logs.count(LogLevel::Warning), 3u);
  EXPECT_FALSE(in.key(Key::Z));
}

TEST(InputKeys, NamesRoundTrip) {
  for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
    Key k = static_cast<Key>(i);
    EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
  }
  EXPECT_EQ(keyFromName("space"), Key::Space);
  EXPECT_EQ(keyFromName("Enter"), Key::Return);
  EXPECT_EQ(keyFromName(""), Key::Unknown);
}

}  // namespace
}  // namespace qv::test
