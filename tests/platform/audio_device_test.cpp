#include <gtest/gtest.h>

#include <thread>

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

}  // namespace
}  // namespace qv::test
