// The frame counter overlay, shown only when the game settings ask for it: "FPS:" and the
// frames per real second, sampled every `frequency` seconds.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine.h"
#include "platform/routine.h"

namespace qv {
class Text;
}

class FPSCounter : public qv::Component {
 public:
  /// Real seconds between samples.
  float frequency = 0.5f;
  int FramesPerSec = 0;
  qv::Handle<qv::Text> text;

  std::string typeName() const override { return "FPSCounter"; }

 protected:
  void start() override;

 private:
  qv::Routine CountRoutine();
};
