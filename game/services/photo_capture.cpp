#include "game/services/photo_capture.h"

#include <filesystem>

#include "game/services/analytics_manager.h"
#include "platform/capture.h"
#include "platform/log.h"
#include "platform/native_services.h"

namespace Wux {

void PhotoCapture::start() { instance = this; }

void PhotoCapture::onDestroy() {
  if (instance == this) instance = nullptr;
}

std::string PhotoCapture::picturePath() { return (std::filesystem::path(qv::appCacheFolder()) / kFileName).string(); }

void PhotoCapture::captureScreenShot() {
  startRoutine(captureNSharePhoto(), "captureNSharePhoto");
  AnalyticsManager::instance().LogShareButtonClicked();
}

qv::Routine PhotoCapture::captureNSharePhoto() {
  co_await qv::endOfFrame();
  std::string error;
  bool written = false;
  std::string path;
  {
    // The picture is released before the subscribers run.
    qv::RgbImage shot;
    if (!qv::captureScreen(shot)) {
      qv::logWarning("Screenshot not taken: the screen cannot be read");
      co_return;
    }
    path = picturePath();
    written = qv::writePng(shot, path, error);
  }
  if (!written) {
    qv::logWarning("Screenshot not saved: " + error);
    co_return;
  }
  if (!didCapture.empty()) didCapture.raise(path);
}

}  // namespace Wux
