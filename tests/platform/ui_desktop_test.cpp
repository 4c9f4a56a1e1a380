/*
 * Checks the desktop side of the UI from sprite files to pixels: SVG pictures are registered and
 * rasterised, text is measured and rendered, SDL events become pointers, and a painter draws lists
 * into a hidden GL window. The painter tests read single pixels back and compare them with colours
 * worked out by hand; they are skipped where no video or GL context is to be had. Screen positions
 * count y from the bottom, while SDL's mouse and touch events and the rows of a picture start at
 * the top, so several tests look for a flip. The macro has to be defined before the GL header,
 * which declares its extension functions only then.
 */
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/desktop/sprites_svg.h"
#include "platform/desktop/text_ttf.h"
#include "platform/desktop/ui_input.h"
#include "platform/desktop/ui_painter.h"
#include "platform/headless/ui_alert.h"
#include "platform/ui_draw.h"
#include "platform/ui_system.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/offscreen_gl.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;

// The folder comes from the build as a macro, so the test reads the real sprites whatever its
// working directory.
const std::string kSpriteDir = std::string(QOVLAN_CONTENT_DIR) + "/sprites";

/// The sprites the game loads by name, and the ones its screens are built from.
std::vector<std::string> namedSprites() {
  std::vector<std::string> names = {
      "star-fill",    "star-empty",  "owned",         "lock",           "coin-icon-15",     "coin-icon-15-2x",
      "kick-2x",      "punch-2x",    "level-unlock",  "sound-on",       "sound-off",        "music-on",
      "music-off",    "on",          "off",           "button-primary", "button-secondary", "panel",
      "plate",        "bar-back",    "bar-fill",      "coin",           "joystick-base",    "joystick-knob",
      "button-punch", "button-kick", "button-defend", "button-jump",    "icon-settings",    "icon-share",
      "icon-plus",    "icon-pause",  "icon-back",     "icon-close",     "icon-video",       "menu-background"};
  // Each id needs both a portrait and an icon. With the 36 fixed names, the 12 here and the 16
  // below, 64 sprites are checked.
  for (int id = 1; id <= 6; ++id) {
    names.push_back("portrait-fighter-" + std::to_string(id));
    names.push_back("icon-fighter-" + std::to_string(id));
  }
  for (int id = 1; id <= 8; ++id) {
    names.push_back("portrait-opponent-" + std::to_string(id));
    names.push_back("icon-opponent-" + std::to_string(id));
  }
  return names;
}

TEST(UiSprites, EveryNamedSpriteExistsAndRasterises) {
  Resources resources;
  // This step only registers the sprites with their sizes; the pixels are made further down by
  // rasterizeSvgFile.
  addSpriteFiles(resources, kSpriteDir);
  for (const std::string& name : namedSprites()) {
    SCOPED_TRACE(name);
    auto sprite = resources.find<Sprite>(name);
    ASSERT_NE(sprite, nullptr);
    RgbaImage image;
    std::string error;
    ASSERT_TRUE(rasterizeSvgFile(sprite->file, 1, image, error)) << error;
    // A fractional size is rounded up so that no edge is cut off: 7.5 units need 8 pixels.
    EXPECT_EQ(image.width, static_cast<int>(std::ceil(sprite->size.x)));
    EXPECT_EQ(image.height, static_cast<int>(std::ceil(sprite->size.y)));
    int visible = 0;
    // Alpha is the fourth byte of a pixel, so the walk starts at 3 and steps by 4.
    for (size_t i = 3; i < image.pixels.size(); i += 4) visible += image.pixels[i] > 0 ? 1 : 0;
    // More than a tenth must show: a picture of 64 by 64 has 4096 pixels and needs at least 410
    // visible ones.
    EXPECT_GT(visible, image.width * image.height / 10);  // not blank
    // Slice insets leave a middle to stretch.
    EXPECT_LT(sprite->border.left + sprite->border.right, sprite->size.x);
    EXPECT_LT(sprite->border.top + sprite->border.bottom, sprite->size.y);
  }
  // These are stretched by their middle; with zero insets their corners would be distorted along
  // with it.
  for (const char* name : {"button-primary", "button-secondary", "panel", "plate", "owned", "lock", "bar-fill"})
    EXPECT_FALSE(resources.find<Sprite>(name)->border.zero()) << name;
}

TEST(UiSprites, RasterisedPixelsHaveStraightAlpha) {
  // Cairo keeps colours premultiplied; half-transparent pure red must come out as red.
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2"><rect width="2" height="2" fill="#ff0000" )"
      R"(fill-opacity="0.5"/><rect x="2" width="2" height="2" fill="#2a6fdb"/></svg>)";
  RgbaImage image;
  std::string error;
  // The scale of 2 turns the 4 by 2 picture into 8 by 4 pixels, with red in columns 0 to 3 and
  // blue in 4 to 7.
  ASSERT_TRUE(rasterizeSvg(svg, 2, image, error)) << error;
  ASSERT_EQ(image.width, 8);
  ASSERT_EQ(image.height, 4);
  const std::uint8_t* half = image.at(1, 1);
  // Premultiplied, this red would be stored as about 128, the same as its alpha. Dividing by the
  // alpha brings it back to 255.
  EXPECT_EQ(half[0], 255);
  EXPECT_EQ(half[1], 0);
  EXPECT_NEAR(half[3], 128, 1);
  const std::uint8_t* blue = image.at(6, 2);
  EXPECT_THAT(std::vector<int>(blue, blue + 4), ElementsAre(0x2a, 0x6f, 0xdb, 255));
  EXPECT_FALSE(rasterizeSvg("not svg", 1, image, error));
}

TEST(UiSprites, SpriteFilesGiveNameSizeAndSliceInsets) {
  // The process id keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("qv-sprites-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
  write("frame.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="120px" height="60px" data-slice="10 20 30 40"/>)");
  // No width or height here, so the size has to come from the viewBox, which also stands on a
  // later line than the tag's start.
  write("boxed.svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"\n  viewBox=\"0 0 32 16\"/>");
  write("empty.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  write("notes.txt", "not a sprite");
  Resources resources;
  LogCapture logs;
  const auto sprites = addSpriteFiles(resources, dir.string());
  // The files are gone before the checks, so name, size and insets must have been read while
  // registering.
  std::filesystem::remove_all(dir);

  // The text file is passed over, but the sizeless empty.svg still counts as a sprite and only
  // earns a warning.
  ASSERT_EQ(sprites.size(), 3u);
  auto frame = resources.find<Sprite>("frame");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->size, Vec2(120, 60));
  // The file's order 10 20 30 40 is top, right, bottom, left; Insets starts with left, which is
  // why the numbers appear reversed.
  EXPECT_EQ(frame->border, (Insets{40, 30, 20, 10}));  // given top, right, bottom, left
  EXPECT_EQ(resources.find<Sprite>("boxed")->size, Vec2(32, 16));
  EXPECT_TRUE(logs.has(LogLevel::Warning, "Sprites: empty.svg has no width and height"));
  EXPECT_TRUE(addSpriteFiles(resources, "/no/such/folder").empty());
}

TEST(UiText, DejaVuFontsMeasureTheirGlyphs) {
  TtfText text;
  ASSERT_TRUE(text.ready());
  EXPECT_GT(text.width("WWWW", 20, false), text.width("iiii", 20, false));
  EXPECT_GT(text.width("Fight", 20, true), text.width("Fight", 20, false));
  EXPECT_EQ(text.width("", 20, false), 0);
  EXPECT_NEAR(text.lineHeight(100, false), 116.4, 2);  // ascent plus descent
  RgbaImage line;
  ASSERT_TRUE(text.render("Round 1", 32, true, line));
  // A rendered line is as large as its measured size with the fraction dropped, so layout and
  // drawing agree.
  EXPECT_EQ(line.width, static_cast<int>(text.width("Round 1", 32, true)));
  EXPECT_EQ(line.height, static_cast<int>(text.lineHeight(32, true)));
  // Empty text has no width and so no picture; the caller gets false, not an empty image.
  EXPECT_FALSE(text.render("", 32, true, line));
}

// ---------------------------------------------------------------------------------------------
// SDL input

class UiSdlInputTest : public EngineTest {
 protected:
  UiSdlInputTest() : ui(engine) {
    ui.setScreenSize(800, 600);
    GameObject& root = engine.createObject("Canvas");
    root.addComponent<Canvas>();
    GameObject& b = engine.createObject("corner", &root.transform());
    // 120 units square at the bottom-left: about 87 pixels on this screen.
    auto& rt = b.addComponent<RectTransform>();
    rt.place({0, 0}, {120, 120}, {}, Vec2{0, 0});
    b.addComponent<Image>();
    b.addComponent<Button>().onClick.add([this] { ++clicks; });
  }
  // The zeroed event leaves "which" at 0, an ordinary mouse; a test that needs a synthetic event
  // sets the field itself.
  SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  // SDL gives touch positions as fractions of the window, from 0 to 1, not as pixels.
  SDL_Event finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 77;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  UiSystem ui;
  int clicks = 0;
};

TEST_F(UiSdlInputTest, MouseAndFingersArePointersWithYUp) {
  // On a screen 600 high, 550 from the top is 50 from the bottom, which falls within the button's
  // 87 pixels. Unflipped, the click would miss it.
  EXPECT_TRUE(feedUiEvent(ui, mouse(SDL_MOUSEBUTTONDOWN, 50, 550)));  // SDL counts y from the top
  EXPECT_TRUE(feedUiEvent(ui, mouse(SDL_MOUSEBUTTONUP, 50, 550)));
  feedUiEvent(ui, mouse(SDL_MOUSEBUTTONDOWN, 50, 50));  // top-left: nothing there
  feedUiEvent(ui, mouse(SDL_MOUSEBUTTONUP, 50, 50));
  SDL_Event synthetic = mouse(SDL_MOUSEBUTTONDOWN, 50, 550);
  synthetic.button.which = SDL_TOUCH_MOUSEID;  // SDL's copy of a touch: the finger counts, not this
  feedUiEvent(ui, synthetic);
  EXPECT_FALSE(ui.pointerHeld(UiSystem::kMousePointer));
  // The fractions mean 0.05 × 800 = 40 across and 0.05 × 600 = 30 up, inside the button.
  feedUiEvent(ui, finger(SDL_FINGERDOWN, 0.05f, 0.95f));
  // SDL's finger id was 77, yet the UI knows the finger as pointer 1: ids are mapped to small
  // numbers.
  EXPECT_TRUE(ui.pointerHeld(1));
  feedUiEvent(ui, finger(SDL_FINGERUP, 0.05f, 0.95f));
  // One click from the mouse and one from the finger. A third would mean that the synthetic copy
  // or the press at the top left had counted.
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiSdlInputTest, EscapeIsTheBackGestureOfTheAlert) {
  RecordingAlert& alert = installRecordingAlert();
  SDL_Event esc{};
  esc.type = SDL_KEYDOWN;
  esc.key.keysym.sym = SDLK_ESCAPE;
  EXPECT_FALSE(feedUiEvent(ui, esc));  // nothing up: the game may use it
  alert.show("Notice", "Closed by the back gesture.", "", "");
  EXPECT_TRUE(feedUiEvent(ui, esc));
  EXPECT_FALSE(alert.showing());
}

// ---------------------------------------------------------------------------------------------
// The painter, on an offscreen GL context when the machine has one

class UiPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp leaves out the test body but TearDown still runs, so each step records what
    // it has made.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
    videoUp_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window_ = SDL_CreateWindow("ui", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) gl_ = SDL_GL_CreateContext(window_);
    // One check covers both failures, because without a window the context was never created and
    // is still null.
    if (!gl_) GTEST_SKIP() << "no GL context: " << SDL_GetError();
    SDL_GL_MakeCurrent(window_, gl_);
  }
  void TearDown() override {
    // Undone in reverse order: the context needs its window, and the window needs the video
    // subsystem.
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  /// The pixel at (x, y), y up, as 0xRRGGBB.
  std::uint32_t pixel(int x, int y) {
    std::uint8_t p[4] = {};
    // GL counts rows from the bottom, so y needs no flip here, and a value can be compared
    // directly with the rectangles of the draw list.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return (p[0] << 16) | (p[1] << 8) | p[2];
  }
  static UiDrawItem quad(Rect r, Color c) {
    UiDrawItem item;
    item.rect = r;
    item.color = c;
    return item;
  }

  static constexpr int kW = 128, kH = 64;
  OffscreenGl offscreen_;
  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
};

TEST_F(UiPainterTest, PaintsQuadsSpritesTextAndClipsWithYUp) {
  TtfText text;
  UiPainter painter(text);
  std::string error;
  ASSERT_TRUE(painter.init(error)) << error;

  // A sprite whose top half is red and bottom half blue: v runs from the top of the picture.
  RgbaImage art;
  art.width = 1;
  art.height = 2;
  // The rows run from the top down: the first four bytes are the red pixel, the next four the blue
  // one.
  art.pixels = {255, 0, 0, 255, 0, 0, 255, 255};
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = uploadTexture(art, false);

  UiDrawList list;
  list.screenSize = {kW, kH};
  list.items.push_back(quad({0, 0, 32, 32}, Color(0, 1, 0)));        // green, bottom-left
  list.items.push_back(quad({0, 0, 32, 32}, Color(1, 1, 1, 0.5f)));  // half white over it
  UiDrawItem spriteQuad = quad({32, 0, 32, 64}, Color::white());
  spriteQuad.sprite = sprite;
  list.items.push_back(spriteQuad);
  UiDrawItem clipped = quad({64, 0, 64, 64}, Color(1, 1, 0));
  clipped.clipped = true;
  clipped.clip = {64, 0, 32, 64};  // only the left half of it shows
  list.items.push_back(clipped);
  UiDrawItem label;
  label.kind = UiDrawItem::Kind::Text;
  label.text = "III";
  label.pixelSize = 24;
  label.bold = true;
  label.color = Color::white();
  // The rectangle has exactly the measured size of the line, so the glyphs are not scaled.
  label.rect = {100, 30, text.width("III", 24, true), text.lineHeight(24, true)};
  list.items.push_back(label);

  glViewport(0, 0, kW, kH);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Blending is off before the call on purpose, so the check at the end can tell whether the
  // painter put it back after using it.
  glDisable(GL_BLEND);
  painter.paint(list, kW, kH);

  // Red and blue are 0.5 × 255 + 0.5 × 0, rounded to 0x80, while green is full in both layers and
  // stays at 0xff.
  EXPECT_EQ(pixel(16, 16), 0x80ff80u);  // blended: half white over green
  // The sprite's quad is 64 high, so row 56 lies in its upper half and row 8 in its lower one.
  EXPECT_EQ(pixel(48, 56), 0xff0000u);  // top of the sprite
  EXPECT_EQ(pixel(48, 8), 0x0000ffu);   // bottom of the sprite
  EXPECT_EQ(pixel(80, 32), 0xffff00u);  // inside the clip
  // Column 112 is inside the yellow quad but beyond the clip, which ends at 64 + 32 = 96. Row 8
  // also keeps clear of the label, which starts at 30.
  EXPECT_EQ(pixel(112, 8), 0x000000u);  // clipped away
  int lit = 0;
  for (int x = 100; x < 128; ++x)
    for (int y = 30; y < 58; ++y) lit += pixel(x, y) == 0xffffffu ? 1 : 0;
  EXPECT_GT(lit, 20);  // the label's strokes
  EXPECT_EQ(painter.cachedTextLines(), 1u);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));  // the caller's state is back
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  GLuint tex = sprite->texture;
  // The test uploaded this texture itself, so it also deletes it, while the context still exists.
  glDeleteTextures(1, &tex);
}

TEST_F(UiPainterTest, AnOutlinedLineShowsItsOutlineAroundTheGlyphsAndFadesWithItsColours) {
  TtfText text;
  UiPainter painter(text);
  std::string error;
  ASSERT_TRUE(painter.init(error)) << error;
  // A bar "I": red strokes with a 3-pixel blue outline, on black.
  UiDrawItem label;
  label.kind = UiDrawItem::Kind::Text;
  label.text = "I";
  label.pixelSize = 40;
  label.bold = true;
  label.color = Color(1, 0, 0);
  label.outlineColor = Color(0, 0, 1);
  label.outlineWidth = 3;
  label.rect = {40, 10, text.width("I", 40, true), text.lineHeight(40, true)};
  UiDrawList list;
  list.screenSize = {kW, kH};
  list.items.push_back(label);
  // Captures the list by reference, so a second call draws the colours as changed in between.
  auto paint = [&] {
    glViewport(0, 0, kW, kH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    painter.paint(list, kW, kH);
  };
  paint();
  // Across the middle of the line: black, then outline, then the stroke, then outline, black.
  int firstBlue = -1, firstRed = -1, lastRed = -1, lastBlue = -1;
  // Half a line height above the rectangle's lower edge, where the scan crosses the upright stroke
  // of the "I".
  const int y = 10 + static_cast<int>(text.lineHeight(40, true) / 2);
  for (int x = 0; x < kW; ++x) {
    const std::uint32_t p = pixel(x, y);
    // Exact matches skip the mixed pixels at the edges, so the recorded positions mark pure
    // outline and pure stroke.
    if (p == 0x0000ffu) {
      if (firstBlue < 0) firstBlue = x;
      lastBlue = x;
    }
    if (p == 0xff0000u) {
      if (firstRed < 0) firstRed = x;
      lastRed = x;
    }
  }
  // The faded check below takes its column from the middle of the stroke, so the test stops if no
  // red was found.
  ASSERT_GE(firstRed, 0) << "the stroke";
  EXPECT_GE(firstBlue, 0);
  EXPECT_LT(firstBlue, firstRed);
  EXPECT_GT(lastBlue, lastRed);
  EXPECT_EQ(pixel(2, y), 0x000000u);
  // Half faded, the stroke is half red over black.
  list.items[0].color.a = 0.5f;
  list.items[0].outlineColor.a = 0.5f;
  paint();
  const std::uint32_t half = pixel((firstRed + lastRed) / 2, y);
  // The top byte is red: half of 255 over black gives about 128, with some room for rounding.
  EXPECT_NEAR(static_cast<int>(half >> 16), 128, 6);
  EXPECT_EQ(painter.cachedTextLines(), 2u) << "a line of other colours is a line of its own";
}

TEST_F(UiPainterTest, ASpriteStillBeingMadeLeavesItsPlaceEmpty) {
  TtfText text;
  UiPainter painter(text);
  std::string error;
  ASSERT_TRUE(painter.init(error)) << error;
  auto pending = std::make_shared<Sprite>();
  // Neither sprite has a texture; this flag alone separates one whose pixels are still to come
  // from one that will never have them.
  pending->pixelsPending = true;
  auto failed = std::make_shared<Sprite>();  // no pixels for good: a plain box of its colour
  UiDrawList list;
  list.screenSize = {kW, kH};
  UiDrawItem a = quad({0, 0, 32, 32}, Color(1, 0, 0));
  a.sprite = pending;
  UiDrawItem b = quad({64, 0, 32, 32}, Color(0, 1, 0));
  b.sprite = failed;
  list.items = {a, b};
  glViewport(0, 0, kW, kH);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  painter.paint(list, kW, kH);
  // Drawing the plain box here would flash a coloured block until the picture arrives, so the
  // background has to stay visible.
  EXPECT_EQ(pixel(16, 16), 0x000000u);
  EXPECT_EQ(pixel(80, 16), 0x00ff00u);
}

}  // namespace
}  // namespace qv::test
