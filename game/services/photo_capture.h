// A screenshot of the battle result for sharing: the frame as drawn, saved as "temp.png" in the
// app's cache folder, then handed to the subscribers of didCapture.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/event.h"
#include "platform/singleton.h"

namespace Wux {

class PhotoCapture : public qv::Component {
 public:
  static constexpr const char* kFileName = "temp.png";

  /// The component of the scene that started most recently; none before (and once it is gone).
  static inline qv::ProcessValue<PhotoCapture*> instance;

  /// Raised with the written file's path after each capture; subscribers stay for the life of
  /// this component.
  qv::Event<const std::string&> didCapture;

  /// Starts the capture routine and logs "Share_Btn" at once, before the picture is taken.
  void captureScreenShot();
  /// The capture routine: waits until the frame is drawn, reads the screen and writes it over
  /// the earlier picture. A failed read or write ends it with a warning line and no callback.
  qv::Routine captureNSharePhoto();

  /// Where the picture is written.
  static std::string picturePath();

  std::string typeName() const override { return "PhotoCapture"; }

 protected:
  void start() override;
  void onDestroy() override;
};

}  // namespace Wux
