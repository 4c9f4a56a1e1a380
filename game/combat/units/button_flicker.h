// Draws attention to a text by blinking it for a moment.
#pragma once

#include <string>

#include "platform/engine.h"

namespace qv {
class Text;
}

class ButtonFlicker : public qv::Component {
 public:
  qv::Handle<qv::Text> buttonText;
  float flickerSpeed = 40;
  float flickerDuration = 1.0f;

  /// Blinks the text for flickerDuration seconds of frames, then leaves it shown.
  void StartButtonFlicker();

  std::string typeName() const override { return "ButtonFlicker"; }

 protected:
  void onDisable() override;

 private:
  qv::Routine FlickerRoutine();
};
