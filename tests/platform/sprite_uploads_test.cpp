// Sprites stream in a few at a time: the workers never run far ahead of the uploads, and a
// sprite a draw list asks for is queued at once, in front.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/job_queue.h"
#include "platform/desktop/sprites_svg.h"
#include "platform/desktop/window.h"
#include "platform/ui_draw.h"
#include "support/engine_fixture.h"
#include "support/offscreen_gl.h"
#include "support/temp_env.h"

namespace qv {
namespace {

class SpriteUploads : public test::EngineTest {
 protected:
  void SetUp() override {
    DesktopWindow::Options options;
    options.width = 64;
    options.height = 36;
    std::string error;
    if (!window_.open("sprites", options, error)) GTEST_SKIP() << "no offscreen GL window: " << error;
  }

  test::OffscreenGl offscreen_;
  DesktopWindow window_;
};

TEST_F(SpriteUploads, FewAreInFlightAndAWantedOneGoesFirst) {
  constexpr int kCount = 30;
  static_assert(kCount > static_cast<int>(SpriteTextures::kInFlight) + 1);
  test::TempDir dir;
  for (int i = 0; i < kCount; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "s%02d.svg", i);
    std::ofstream(dir.path() + "/" + name) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                                              "<rect width=\"8\" height=\"8\" fill=\"#4080c0\"/></svg>";
  }
  // One worker takes the jobs strictly in queue order: with more, one of low priority can be kept
  // off a busy machine's CPU while the others make a dozen sprites past the one in front.
  auto jobs = std::make_shared<JobQueue>(1);
  jobs->hold();
  {
    SpriteTextures sprites;
    ASSERT_EQ(sprites.start(engine.resources(), dir.path(), jobs, ContentCache(""), 1), kCount);
    EXPECT_EQ(jobs->pending(), SpriteTextures::kInFlight) << "only the first few are queued";

    auto last = engine.resources().find<Sprite>("s29");
    ASSERT_TRUE(last);
    UiDrawList list;
    UiDrawItem item;
    item.sprite = last;
    list.items.push_back(item);
    sprites.wantDrawn(list);
    EXPECT_EQ(jobs->pending(), SpriteTextures::kInFlight + 1) << "a sprite on screen is queued beyond them";

    jobs->release();
    size_t most = 0;
    bool lastBeforeOthers = false;
    for (int step = 0; step < 5000 && sprites.pending() > 0; ++step) {
      most = std::max(most, jobs->pending());
      sprites.beginFrame(engine);
      // Among the first sprites queued, however many a frame uploads at once.
      if (sprites.loaded() > 0 && sprites.loaded() <= static_cast<int>(SpriteTextures::kInFlight) + 1 &&
          last->texture != 0)
        lastBeforeOthers = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(sprites.pending(), 0);
    EXPECT_EQ(sprites.loaded(), kCount);
    EXPECT_LE(most, SpriteTextures::kInFlight + 1);
    EXPECT_TRUE(lastBeforeOthers) << "the wanted sprite came with the first batch";
  }
}

}  // namespace
}  // namespace qv
