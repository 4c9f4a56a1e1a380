// Screen capture: the frame as a 24-bit RGB image, PNG files, and the app's temporary cache
// folder.
//
//   Routine TakePicture() {
//     co_await endOfFrame();              // the frame is drawn, not yet shown
//     RgbImage shot;
//     captureScreen(shot);
//     writePng(shot, temporaryCacheFolder() + "/temp.png", error);
//   }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

/// A 24-bit RGB image, top row first, rows packed with no padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  RgbImage() = default;
  RgbImage(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0) {}
  const std::uint8_t* pixel(int x, int y) const { return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3]; }
  std::uint8_t* pixel(int x, int y) { return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3]; }
};

/// Reads the whole screen as drawn so far this frame. Meant for the end of the frame (a routine
/// waiting for endOfFrame, or after the last frame of a run), when the frame is complete and not
/// yet presented. Without a window (headless) the screen is black at screenSize(). False, with
/// `out` left empty, when the backend cannot read.
bool captureScreen(RgbImage& out);

/// What a backend implements to be read by captureScreen.
class ScreenReader {
 public:
  virtual ~ScreenReader() = default;
  virtual bool readScreen(RgbImage& out) = 0;
};
/// Installs the reader of the window (none: back to the black headless screen).
void setScreenReader(ScreenReader* reader);

/// PNG encoding (8-bit RGB, no interlace) into memory; false with a reason.
bool encodePng(const RgbImage& image, std::vector<std::uint8_t>& png, std::string& error);
/// Writes the image as a PNG file, replacing any earlier file in one step (a reader never sees
/// half a file); false with a reason, and nothing left behind.
bool writePng(const RgbImage& image, const std::string& path, std::string& error);
/// Reads a PNG file of any colour type as 8-bit RGB (alpha is laid over black); false with a
/// reason.
bool readPng(const std::string& path, RgbImage& out, std::string& error);

/// The app's temporary cache folder, `$XDG_CACHE_HOME/qovlan`, else `~/.cache/qovlan`; made if
/// missing.
std::string temporaryCacheFolder();

}  // namespace qv
