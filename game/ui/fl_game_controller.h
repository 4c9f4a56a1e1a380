// Shows the ad banner when its scene starts; nothing else.
#pragma once

#include <string>

#include "platform/engine.h"

namespace Wux {

class fl_GameController : public qv::Component {
 public:
  std::string typeName() const override { return "fl_GameController"; }

 protected:
  void start() override;
};

}  // namespace Wux
