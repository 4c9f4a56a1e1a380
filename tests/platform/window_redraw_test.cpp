// The window draws a frame only when its picture changed, on an offscreen GL context when the
// machine has one.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <GL/gl.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/capture.h"
#include "platform/desktop/sprites_svg.h"
#include "platform/desktop/text_ttf.h"
#include "platform/desktop/ui_painter.h"
#include "platform/desktop/window.h"
#include "platform/render.h"
#include "support/engine_fixture.h"
#include "support/offscreen_gl.h"

namespace qv {
namespace {

class WindowRedrawTest : public test::EngineTest {
 protected:
  void SetUp() override {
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
  void TearDown() override { engine.removeSystem(window_); }

  test::OffscreenGl offscreen_;
  DesktopWindow window_;
  GameObject* box_ = nullptr;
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

UiDrawItem quadItem(Rect r, Color c) {
  UiDrawItem item;
  item.rect = r;
  item.color = c;
  return item;
}

std::shared_ptr<Sprite> spriteOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RgbaImage art;
  art.width = art.height = 2;
  art.pixels = {r, g, b, 255, 0, 0, 0, 255, 0, 0, 0, 255, r, g, b, 255};
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = uploadTexture(art, false);
  return sprite;
}

TEST_F(WindowRedrawTest, AChangeOfSomeUiItemsDrawsTheirBoxesAgainAndTheWindowShowsAWholeFramesPicture) {
  TtfText text;
  UiPainter painter(text);
  std::string error;
  ASSERT_TRUE(painter.init(error)) << error;
  int w = 0, h = 0;
  window_.drawableSize(w, h);
  ASSERT_EQ(w, 160);
  ASSERT_EQ(h, 90);
  const auto banner = spriteOf(250, 40, 200), nextBanner = spriteOf(30, 220, 90);

  // A see-through screen over the 3D box, a few items on it, a line of text, a clipped item and
  // an animated picture, as the main screen has them.
  UiDrawList list;
  list.screenSize = {160, 90};
  list.items.push_back(quadItem({0, 0, 160, 90}, Color(0.2f, 0.3f, 0.9f, 0.5f)));
  list.items.push_back(quadItem({10, 10, 20, 20}, Color(1, 1, 0)));
  list.items.push_back(quadItem({100, 50, 30, 20}, Color(0, 1, 0, 0.7f)));
  UiDrawItem label;
  label.kind = UiDrawItem::Kind::Text;
  label.text = "Go";
  label.pixelSize = 18;
  label.color = Color::white();
  label.outlineColor = Color(0, 0, 0, 1);
  label.outlineWidth = 1.5f;
  label.rect = {60, 60, text.width("Go", 18, false), text.lineHeight(18, false)};
  list.items.push_back(label);
  UiDrawItem clipped = quadItem({20, 40, 50, 10}, Color(1, 0.5f, 0, 0.8f));
  clipped.clipped = true;
  clipped.clip = {30, 35, 20.5f, 30};
  list.items.push_back(clipped);
  UiDrawItem picture = quadItem({125, 5, 30.5f, 30.25f}, Color::white());
  picture.sprite = banner;
  list.items.push_back(picture);

  std::uint64_t revision = 1;
  window_.renderer().addOverlay([&](int pw, int ph) { painter.paint(list, pw, ph); }, 0, [&] { return revision; },
                                [&](int pw, int ph, PixelBox& out) { return painter.damage(list, pw, ph, out); });
  auto picture_ = [] {
    RgbImage image;
    EXPECT_TRUE(captureScreen(image));
    return image.rgb;
  };
  // A whole frame drawn into the window, and a frame after it that the window keeps.
  auto wholeFrame = [&] {
    window_.renderer().draw(engine, w, h);
    const auto pixels = picture_();
    ++revision;
    frames(1);
    EXPECT_FALSE(window_.renderer().lastRedraw().partial);
    return pixels;
  };
  frames(1);
  wholeFrame();

  enum class Expect { Partial, Whole, Nothing };
  struct Case {
    const char* what;
    std::function<void()> change;
    Expect expect;
    PixelBox box;  // Partial: the box drawn again (empty: not checked)
  };
  const Case cases[] = {
      {"a quad moved: its old and its new box", [&] { list.items[1].rect.x = 40; }, Expect::Partial, {10, 10, 60, 30}},
      {"a colour changed", [&] { list.items[2].color = Color(1, 0, 0, 0.4f); }, Expect::Partial, {100, 50, 130, 70}},
      {"a line of text changed", [&] { list.items[3].text = "Gone"; }, Expect::Partial, {}},
      {"a clipped item moved: within its clip", [&] { list.items[4].rect.x = 10; }, Expect::Partial, {30, 40, 51, 50}},
      {"the next picture of an animation", [&] { list.items[5].sprite = nextBanner; }, Expect::Partial,
       {125, 5, 156, 36}},
      {"a sprite given another texture", [&] { std::swap(banner->texture, nextBanner->texture); }, Expect::Partial,
       {125, 5, 156, 36}},
      {"two items changed: both boxes", [&] {
         list.items[1].rect.y = 12;
         list.items[5].color = Color(1, 1, 1, 0.5f);
       },
       Expect::Partial, {40, 5, 156, 36}},
      {"a new revision, the same items", [] {}, Expect::Nothing, {}},
      {"an item added", [&] { list.items.push_back(quadItem({5, 70, 10, 10}, Color(1, 1, 1))); }, Expect::Whole, {}},
      {"an item removed", [&] { list.items.erase(list.items.begin() + 2); }, Expect::Whole, {}},
      {"another screen size", [&] { list.screenSize = {320, 180}; }, Expect::Whole, {}},
      {"the 3D view changed with an item", [&] {
         list.items[1].rect.x = 12;
         box_->transform().localPosition.x += 0.25f;
       },
       Expect::Whole, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    ++revision;
    const std::int64_t drawn = window_.framesDrawn();
    frames(1);
    if (c.expect == Expect::Nothing) {
      EXPECT_EQ(window_.framesDrawn(), drawn) << "nothing to draw";
      continue;
    }
    ASSERT_EQ(window_.framesDrawn(), drawn + 1);
    const GlRenderer::Redraw redraw = window_.renderer().lastRedraw();
    EXPECT_EQ(redraw.partial, c.expect == Expect::Partial);
    if (c.expect == Expect::Partial && !c.box.empty()) {
      EXPECT_EQ(redraw.box, c.box) << redraw.box.x0 << "," << redraw.box.y0 << " " << redraw.box.x1 << ","
                                   << redraw.box.y1;
    }
    const auto shown = picture_();
    EXPECT_TRUE(shown == wholeFrame()) << "the window shows what a whole frame draws";
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  for (const auto& sprite : {banner, nextBanner}) {
    GLuint texture = sprite->texture;
    glDeleteTextures(1, &texture);
  }
}

// While the start holds partial redraws, a changed item draws the whole frame; once released,
// the frame after the next change is kept and the one after it is partial again.
TEST_F(WindowRedrawTest, HeldPartialRedrawsDrawWholeFramesUntilReleased) {
  TtfText text;
  UiPainter painter(text);
  std::string error;
  ASSERT_TRUE(painter.init(error)) << error;
  UiDrawList list;
  list.screenSize = {160, 90};
  list.items.push_back(quadItem({10, 10, 20, 20}, Color(1, 1, 0)));
  std::uint64_t revision = 1;
  window_.renderer().addOverlay([&](int pw, int ph) { painter.paint(list, pw, ph); }, 0, [&] { return revision; },
                                [&](int pw, int ph, PixelBox& out) { return painter.damage(list, pw, ph, out); });
  bool streaming = true;
  window_.holdPartialRedrawsWhile([&] { return streaming; });
  auto moveAndDraw = [&] {
    list.items[0].rect.x += 5;
    ++revision;
    const std::int64_t drawn = window_.framesDrawn();
    frames(1);
    EXPECT_EQ(window_.framesDrawn(), drawn + 1);
    return window_.renderer().lastRedraw().partial;
  };
  frames(2);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(moveAndDraw()) << "held: change " << i << " is drawn whole";
  streaming = false;
  EXPECT_FALSE(moveAndDraw()) << "released: this frame is kept";
  EXPECT_TRUE(moveAndDraw());
  streaming = true;
  EXPECT_TRUE(moveAndDraw()) << "a hold ends for good once released";
}

}  // namespace
}  // namespace qv
