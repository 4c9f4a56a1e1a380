#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/desktop/audio_device.h"
#include "support/engine_fixture.h"
#include "support/temp_env.h"

namespace qv::test {
namespace {

// SDL's subsystems start from one thread: the device opens on the main thread, at the first
// frame, after the window (started before the first frame) is up.
TEST(SdlAudioOutput, OpensOnTheMainThreadAtTheFirstFrame) {
  EnvOverride driver("SDL_AUDIODRIVER", "dummy");
  resetAllSingletons();
  {
    Engine engine;
    SdlAudioOutput& output = SdlAudioOutput::install(engine);
    EXPECT_EQ(output.state(), SdlAudioOutput::State::Opening);
    EXPECT_EQ(output.openedOn(), std::thread::id());
    engine.tick();
    EXPECT_EQ(output.state(), SdlAudioOutput::State::Playing);
    EXPECT_EQ(output.openedOn(), std::this_thread::get_id());
    EXPECT_EQ(output.driver(), "dummy");
    engine.tick();
  }
  resetAllSingletons();
}

// Without a device for ALSA, SDL's ALSA driver is left out, the other drivers keep their order;
// a driver named by the user, or a working ALSA, leaves the choice to SDL.
TEST(SdlAudioOutput, DriversToTry) {
  const std::vector<std::string> compiled{"pipewire", "pulseaudio", "alsa", "sndio", "disk", "dummy"};
  struct Case {
    bool alsaOpens;
    bool chosenByUser;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {true, false, {""}},
      {true, true, {""}},
      {false, true, {""}},
      {false, false, {"pipewire", "pulseaudio", "sndio"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(audioDriversToTry(c.alsaOpens, compiled, c.chosenByUser), c.expected)
        << "alsa opens " << c.alsaOpens << ", chosen by the user " << c.chosenByUser;
  EXPECT_TRUE(audioDriversToTry(false, {"alsa", "dummy"}, false).empty());
}

}  // namespace
}  // namespace qv::test
