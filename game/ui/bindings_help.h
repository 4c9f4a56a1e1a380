// The battle's help line: the keys and pad buttons in force (the player's own, or the setting's,
// or the defaults) for each action, shown at the start of a round, then hidden.
#pragma once

#include <string>

#include "platform/engine.h"

class BindingsHelp : public qv::Component {
 public:
  /// Seconds it stays up.
  float displaySeconds = 6.0f;

  std::string typeName() const override { return "BindingsHelp"; }

 protected:
  void start() override;
};
