// The settings panel of the older main screen: music and sound switches whose images follow the
// switches every frame, and a close button.
#pragma once

#include <string>

#include "platform/engine.h"

namespace qv {
class Button;
}

namespace Wux {

class Settings : public qv::Component {
 public:
  static constexpr const char* kOnSprite = "on";
  static constexpr const char* kOffSprite = "off";

  qv::Handle<qv::Button> music;
  qv::Handle<qv::Button> sound;

  /// Button handlers: flip the switch in GameStateManager (the argument is not used).
  void toggleMusic(qv::Button* button);
  void toggleSound(qv::Button* button);
  /// Hides the panel.
  void close();

  std::string typeName() const override { return "Settings"; }

 protected:
  void update() override;
};

}  // namespace Wux
