// The battle's help line: the keys and pad buttons in force (the player's own, or the setting's,
// or the defaults) for each action, shown while a round counts down to the fight, then hidden.
#pragma once

#include <string>

#include "platform/engine.h"

class BindingsHelp : public qv::Component {
 public:
  /// Seconds it stays up: the countdown before the fight.
  float displaySeconds = 3.5f;

  std::string typeName() const override { return "BindingsHelp"; }

 protected:
  void start() override;
};
