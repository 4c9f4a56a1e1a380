// Sprite pixels through the content cache, their mipmap levels, and pictures that do not
// depend on whether the cache was warm.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/capture.h"
#include "platform/desktop/sprites_svg.h"
#include "support/temp_env.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const char* const kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect x="2" y="2" width="12" height="6" fill="#e05030"/></svg>)";

bool samePixels(const SpritePixels& a, const SpritePixels& b) {
  if (a.image.pixels != b.image.pixels || a.mips.size() != b.mips.size()) return false;
  for (size_t i = 0; i < a.mips.size(); ++i)
    if (a.mips[i].pixels != b.mips[i].pixels) return false;
  return true;
}

TEST(SpritePixels, AreMadeOnceThenReadAndADamagedOrStaleEntryIsMadeAgain) {
  test::TempDir dir;
  const std::string svg = dir.path() + "/badge.svg";
  std::ofstream(svg) << kSvg;
  const ContentCache cache(dir.path() + "/cache");
  std::string error;

  SpritePixels made;
  ASSERT_TRUE(makeSpritePixels("badge", svg, 2, cache, made, error)) << error;
  EXPECT_FALSE(made.fromCache);
  EXPECT_TRUE(made.notes.empty());
  EXPECT_EQ(made.image.width, 40);
  EXPECT_EQ(made.image.height, 20);

  SpritePixels read;
  ASSERT_TRUE(makeSpritePixels("badge", svg, 2, cache, read, error)) << error;
  EXPECT_TRUE(read.fromCache);
  EXPECT_TRUE(samePixels(made, read));

  // Another scale is other pixels: not taken from the entry of scale 2.
  SpritePixels small;
  ASSERT_TRUE(makeSpritePixels("badge", svg, 1, cache, small, error)) << error;
  EXPECT_FALSE(small.fromCache);
  EXPECT_EQ(small.image.width, 20);

  // The entry cut short: made again, with a warning to log.
  ASSERT_TRUE(makeSpritePixels("badge", svg, 2, cache, read, error));
  const fs::path entry = *fs::directory_iterator(dir.path() + "/cache/sprites");
  fs::resize_file(entry, fs::file_size(entry) / 2);
  SpritePixels mended;
  ASSERT_TRUE(makeSpritePixels("badge", svg, 2, cache, mended, error)) << error;
  EXPECT_FALSE(mended.fromCache);
  EXPECT_TRUE(samePixels(made, mended));
  ASSERT_EQ(mended.notes.size(), 1u);
  EXPECT_THAT(mended.notes[0], ::testing::HasSubstr("is damaged"));
  EXPECT_THAT(mended.notes[0], ::testing::HasSubstr(entry.string()));

  // The SVG changed: new pixels, not the old ones from the cache.
  std::ofstream(svg, std::ios::trunc) << std::string(kSvg).replace(std::string(kSvg).find("#e05030"), 7, "#3050e0");
  SpritePixels changed;
  ASSERT_TRUE(makeSpritePixels("badge", svg, 2, cache, changed, error)) << error;
  EXPECT_FALSE(changed.fromCache);
  EXPECT_FALSE(samePixels(made, changed));

  EXPECT_FALSE(makeSpritePixels("none", dir.path() + "/missing.svg", 2, cache, changed, error));
  EXPECT_THAT(error, ::testing::HasSubstr("cannot read"));
}

TEST(SpritePixels, MipLevelsHalveDownToOnePixelAndAverage) {
  RgbaImage base;
  base.width = 5;
  base.height = 2;
  base.pixels.assign(5 * 2 * 4, 0);
  for (int x = 0; x < 5; ++x) base.pixels[static_cast<size_t>(x) * 4] = x < 2 ? 200 : 0;  // top row's first two red
  const auto levels = mipChain(base);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].width, 2);
  EXPECT_EQ(levels[0].height, 1);
  EXPECT_EQ(levels[1].width, 1);
  EXPECT_EQ(levels[1].height, 1);
  EXPECT_EQ(levels[0].pixels[0], 100);  // (200 + 200 + 0 + 0) / 4
  EXPECT_EQ(levels[0].pixels[4], 0);
  EXPECT_EQ(levels[1].pixels[0], 50);
  EXPECT_TRUE(mipChain(levels[1]).empty());
}

// Workers rasterise side by side: the pixels are those of one sprite after another.
TEST(SpritePixels, SeveralWorkersAtOnceMakeWhatOneMakesAlone) {
  test::TempDir dir;
  Resources resources;
  auto sprites = addSpriteFiles(resources, std::string(QOVLAN_CONTENT_DIR) + "/sprites");
  // Text would bring fontconfig in, whose caches the leak checker of this process counts.
  std::erase_if(sprites, [](const std::shared_ptr<Sprite>& s) {
    std::ifstream in(s->file);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return svg.find("<text") != std::string::npos;
  });
  ASSERT_GT(sprites.size(), 10u);
  const ContentCache none("");
  std::vector<SpritePixels> alone(sprites.size());
  for (size_t i = 0; i < sprites.size(); ++i) {
    std::string error;
    ASSERT_TRUE(makeSpritePixels(sprites[i]->name, sprites[i]->file, 1, none, alone[i], error)) << error;
  }
  auto results = std::make_shared<Mailbox<std::pair<size_t, SpritePixels>>>();
  {
    JobQueue jobs(3);
    const ContentCache cache(dir.path());
    for (size_t i = 0; i < sprites.size(); ++i)
      jobs.submit(sprites[i]->name, [i, name = sprites[i]->name, file = sprites[i]->file, cache, results](std::stop_token) {
        SpritePixels p;
        std::string error;
        if (makeSpritePixels(name, file, 1, cache, p, error)) results->put({i, std::move(p)});
      });
    jobs.waitIdle();
  }
  auto together = results->take();
  ASSERT_EQ(together.size(), sprites.size());
  for (auto& [i, pixels] : together) EXPECT_TRUE(samePixels(alone[i], pixels)) << sprites[i]->name;
}

// The game's own picture with every sprite, drawn with a cold cache and again with the warm
// one: streamed or read, the screenshot waits for all of them and comes out the same.
TEST(SpriteStreaming, AScreenshotIsTheSameWithAColdOrAWarmCache) {
  const std::string game = std::string(QOVLAN_BINARY_DIR) + "/app/qovlan";
  const std::string suppressions = std::string(QOVLAN_TEST_DATA_DIR) + "/../lsan.supp";
  ASSERT_TRUE(fs::exists(game)) << "build the game first: " << game;
  test::TempDir dir;
  auto shoot = [&](const std::string& name) {
    std::ostringstream cmd;
    cmd << "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_CACHE_HOME='" << dir.path() << "/cache'"
        << " LSAN_OPTIONS=suppressions='" << suppressions << "':print_suppressions=0 '" << game
        << "' --scene Showcase --frames 2 --data-dir '" << dir.path() << "' --screenshot '" << dir.path() << "/"
        << name << "' 2> '" << dir.path() << "/stderr.txt'";
    return std::system(cmd.str().c_str());
  };
  const int cold = shoot("cold.png");
  std::ifstream errIn(dir.path() + "/stderr.txt");
  const std::string stderrText((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());
  if (WIFEXITED(cold) && WEXITSTATUS(cold) == 1 && stderrText.find("no OpenGL 3.3 context") != std::string::npos)
    GTEST_SKIP() << "no OpenGL context can be made on this machine: " << stderrText;
  ASSERT_TRUE(WIFEXITED(cold) && WEXITSTATUS(cold) == 0) << stderrText;
  auto count = [](const std::string& folder, const std::string& ext) {
    long n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ext ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count(dir.path() + "/cache/qovlan/sprites", ".qvc"), count(std::string(QOVLAN_CONTENT_DIR) + "/sprites", ".svg"))
      << "every sprite is in the cache";
  const int warm = shoot("warm.png");
  ASSERT_TRUE(WIFEXITED(warm) && WEXITSTATUS(warm) == 0);

  RgbImage a, b;
  std::string error;
  ASSERT_TRUE(readPng(dir.path() + "/cold.png", a, error)) << error;
  ASSERT_TRUE(readPng(dir.path() + "/warm.png", b, error)) << error;
  EXPECT_EQ(a.rgb, b.rgb);
  // The panel's sprites are there at frame 2: the gold of the stars and coins in its widget grid.
  int gold = 0;
  for (int y = 90; y < 340; ++y)
    for (int x = 880; x < 1240; ++x) {
      const std::uint8_t* p = a.pixel(x, y);
      gold += p[0] > 200 && p[1] > 150 && p[2] < 100 ? 1 : 0;
    }
  EXPECT_GT(gold, 1000);
}

}  // namespace
}  // namespace qv
