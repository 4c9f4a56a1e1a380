#include "game/services/photo_capture.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/services/analytics_fixture.h"
#include "platform/capture.h"
#include "platform/log.h"
#include "platform/render.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Wux::PhotoCapture;

/// A folder of its own as $XDG_CACHE_HOME while it lives.
class CacheHome {
 public:
  CacheHome() {
    char pattern[] = "/tmp/qovlan-photo-XXXXXX";
    path_ = mkdtemp(pattern);
    if (const char* old = std::getenv("XDG_CACHE_HOME")) old_ = old;
    setenv("XDG_CACHE_HOME", path_.c_str(), 1);
  }
  ~CacheHome() {
    if (old_)
      setenv("XDG_CACHE_HOME", old_->c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::string> old_;
};

class PhotoCaptureTest : public AnalyticsTest {
 protected:
  PhotoCaptureTest() {
    capture = &engine.createObject("Result popup").addComponent<PhotoCapture>();
    capture->didCapture.add([this](const std::string& path) { captured.push_back(path); });
    frames(1);
  }

  RgbImage readBack(const std::string& path) {
    RgbImage image;
    std::string error;
    EXPECT_TRUE(readPng(path, image, error)) << error;
    return image;
  }

  CacheHome cache;
  PhotoCapture* capture = nullptr;
  std::vector<std::string> captured;
};

TEST_F(PhotoCaptureTest, TwoCapturesOverwriteOneFileAndCallTheSubscribersTwice) {
  ASSERT_EQ(PhotoCapture::instance, capture);
  const std::string expected = cache.path() + "/qovlan/temp.png";

  setScreenSize(64, 32);
  PhotoCapture::instance->captureScreenShot();
  EXPECT_THAT(events(Client::AppEvents), ElementsAre("Share_Btn")) << "logged before the picture is taken";
  EXPECT_THAT(captured, IsEmpty());
  frames(1);
  ASSERT_THAT(captured, ElementsAre(expected));
  EXPECT_EQ(readBack(expected).width, 64);

  setScreenSize(32, 16);
  PhotoCapture::instance->captureScreenShot();
  frames(1);
  EXPECT_THAT(captured, ElementsAre(expected, expected));
  const RgbImage second = readBack(expected);
  EXPECT_EQ(second.width, 32);
  EXPECT_EQ(second.height, 16);
  EXPECT_EQ(std::distance(fs::directory_iterator(cache.path() + "/qovlan"), fs::directory_iterator{}), 1);

  engine.destroy(capture->gameObject());
  frames(1);
  EXPECT_EQ(PhotoCapture::instance, nullptr);
}

TEST_F(PhotoCaptureTest, AFailedWriteCallsNobody) {
  // The cache folder cannot be made where a file stands.
  const std::string blocked = cache.path() + "/blocked";
  std::ofstream(blocked) << "x";
  setenv("XDG_CACHE_HOME", blocked.c_str(), 1);
  LogCapture logs;
  capture->captureScreenShot();
  frames(1);
  EXPECT_THAT(captured, IsEmpty());
  EXPECT_TRUE(logs.hasContaining(LogLevel::Warning, "Screenshot not saved"));
  EXPECT_FALSE(capture->isRoutineRunning("captureNSharePhoto"));
}

}  // namespace
}  // namespace qv::test
