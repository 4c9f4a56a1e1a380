// Marks the main screen's scene root; it has no behaviour.
#pragma once

#include <string>

#include "platform/engine.h"

namespace Wux {

class fl_GameScene : public qv::Component {
 public:
  std::string typeName() const override { return "fl_GameScene"; }
};

}  // namespace Wux
