// A full-screen image that fades the screen in (from covered to clear) and out (to covered).
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/routine.h"

namespace qv {
class Image;
}

class UIFader : public qv::Component {
 public:
  enum class FADE { FadeIn = 0, FadeOut = 1 };

  /// The full-screen image whose alpha is faded; nothing fades without one.
  qv::Handle<qv::Image> img;

  /// After startDelay seconds, fades over duration seconds. FadeIn goes from alpha 1 to 0 and
  /// disables the image at the end; FadeOut goes from 0 to 1 and leaves it enabled. A new fade
  /// replaces one still running, so the newest direction is the one that ends.
  void Fade(FADE dir, float duration, float startDelay);

  std::string typeName() const override { return "UIFader"; }

 private:
  qv::Routine FadeRoutine(float from, float to, float duration, float startDelay, bool enabledAtEnd);
  void setAlpha(float alpha, bool enabled);
};
