// The window draws a frame only when its picture changed, on an offscreen GL context when the
// machine has one.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "platform/capture.h"
#include "platform/desktop/window.h"
#include "platform/render.h"
#include "support/engine_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace qv {
namespace {

class WindowRedrawTest : public test::EngineTest {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // The software GL keeps allocations for the life of the process (its shader JIT among them).
    setenv("LP_NUM_THREADS", "0", 1);
    __lsan_disable();
    lsanDisabled_ = true;
#endif
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    savedDriver_ = driver ? driver : "";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    DesktopWindow::Options options;
    options.width = 160;
    options.height = 90;
    options.maxFps = 0;  // nothing waits for a drawn frame; skipped ones keep 60 a second
    std::string error;
    if (!window_.open("redraw", options, error)) GTEST_SKIP() << "no offscreen GL window: " << error;
    engine.addSystem(window_, SystemPriority::Window);

    GameObject& cam = engine.createObject("Camera");
    cam.transform().localPosition = {0, 0, -3};
    cam.addComponent<Camera>();
    box_ = &engine.createObject("Box");
    box_->addComponent<MeshRenderer>(MeshShape::Box, Vec3::one(), Color::hex(0xd04020));
  }
  void TearDown() override {
    engine.removeSystem(window_);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, savedDriver_.empty() ? nullptr : savedDriver_.c_str());
#if defined(__SANITIZE_ADDRESS__)
    if (lsanDisabled_) __lsan_enable();
#endif
  }

  DesktopWindow window_;
  GameObject* box_ = nullptr;
  std::string savedDriver_;
  bool lsanDisabled_ = false;
};

TEST_F(WindowRedrawTest, DrawsOnlyFramesThatChangeAndKeepsTheirTimeWhileIdle) {
  frames(1);
  EXPECT_EQ(window_.framesDrawn(), 1);
  const auto start = SDL_GetTicks64();
  frames(12);
  EXPECT_EQ(window_.framesDrawn(), 1) << "a still scene is drawn once";
  EXPECT_EQ(window_.framesSkipped(), 12);
  // Idle frames sleep to the frame's time instead of spinning: twelve of them take ~0.2 s.
  EXPECT_GE(SDL_GetTicks64() - start, 150u);

  box_->transform().localPosition.x += 0.5f;
  frames(1);
  EXPECT_EQ(window_.framesDrawn(), 2) << "a moved object is drawn";
  frames(3);
  EXPECT_EQ(window_.framesDrawn(), 2);

  // An overlay with a revision is drawn again when its revision moves, one without every frame.
  std::uint64_t revision = 1;
  window_.renderer().addOverlay([](int, int) {}, 0, [&revision] { return revision; });
  frames(2);
  EXPECT_EQ(window_.framesDrawn(), 3);
  ++revision;
  frames(1);
  EXPECT_EQ(window_.framesDrawn(), 4);
  const int always = window_.renderer().addOverlay([](int, int) {});
  frames(3);
  EXPECT_EQ(window_.framesDrawn(), 7);
  window_.renderer().removeOverlay(always);
  frames(2);
  EXPECT_EQ(window_.framesDrawn(), 8);
}

TEST_F(WindowRedrawTest, ACaptureOfAFrameThatWasNotDrawnStillReadsThePicture) {
  frames(1);
  RgbImage drawn;
  ASSERT_TRUE(captureScreen(drawn));
  frames(3);  // left out: after a swap the back buffer holds nothing a capture could trust
  ASSERT_EQ(window_.framesSkipped(), 3);
  RgbImage again;
  ASSERT_TRUE(captureScreen(again));
  EXPECT_EQ(window_.framesDrawn(), 2) << "the capture drew the frame first";
  EXPECT_EQ(again.rgb, drawn.rgb);
  const std::uint8_t* middle = again.pixel(80, 45);
  EXPECT_GT(middle[0], middle[2]) << "the orange box is in the picture";
}

}  // namespace
}  // namespace qv
