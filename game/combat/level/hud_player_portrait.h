// The player's portrait on the fight's HUD: the chosen fighter's HUD sprite over the image's
// own.
#pragma once

#include <string>

#include "platform/engine.h"

namespace qv {
class Image;
}

class HUDPlayerPortrait : public qv::Component {
 public:
  qv::Handle<qv::Image> playerPortrait;
  /// The chosen fighter's HUD sprite by name; the scene sets it from the fighter loading's
  /// choice. Empty keeps the image's own sprite.
  std::string PlayerHUDPortrait;

  std::string typeName() const override { return "HUDPlayerPortrait"; }

 protected:
  void start() override;
};
