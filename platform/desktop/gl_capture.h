// Reads the window's frame with glReadPixels for screen capture.
#pragma once

#include "platform/capture.h"

namespace qv {

/// Reads framebuffer 0 of the current context: call after drawing and before the swap.
class GlScreenReader : public ScreenReader {
 public:
  /// The drawable size is asked for at every read (the window may have been resized).
  using SizeFn = void (*)(void* context, int& width, int& height);
  GlScreenReader(SizeFn size, void* context) : size_(size), context_(context) {}
  bool readScreen(RgbImage& out) override;

 private:
  SizeFn size_;
  void* context_;
};

}  // namespace qv
