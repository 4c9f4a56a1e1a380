// Plays one named sound where its object appears.
#pragma once

#include <string>

#include "platform/engine.h"

class PlaySFXOnStart : public qv::Component {
 public:
  std::string sfx;

  std::string typeName() const override { return "PlaySFXOnStart"; }

 protected:
  void start() override;
};
