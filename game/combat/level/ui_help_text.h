// The keyboard and joypad help panel: shown for a while, then slid up out of view and removed.
// With the touch controls in use it goes at once: the on-screen buttons explain themselves.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/routine.h"

class InputManager;

class UIHelpText : public qv::Component {
 public:
  /// Seconds shown before it slides away.
  float MenuDisplayTime = 7.0f;
  /// Seconds of the slide.
  float LerpTime = 2.0f;
  /// The scene's input manager, found when the scene starts.
  qv::Handle<InputManager> inputmanager;
  bool DestroyOnFinish = true;

  std::string typeName() const override { return "UIHelpText"; }

 protected:
  void start() override;
  void update() override;

 private:
  qv::Routine HideRoutine();
};

/// 3t² − 2t³ for t in 0..1.
float smoothStep01(float t);
