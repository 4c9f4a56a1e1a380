// Works the on-screen controls from the desktop's keyboard and a gamepad, as a finger would:
// the movement keys or the left stick push the stick's knob, the action keys and pad buttons
// press the punch, kick, defend and jump buttons. The game sees touch input only; the mouse
// still works the controls as a finger. Sits on the touch-control screen; it presses at step 1
// of the frame, where the platform's pointer events arrive, after the keys are read in.
#pragma once

#include <array>
#include <string>

#include "game/combat/units/key_bindings.h"
#include "game/combat/units/touch_controls_driver.h"
#include "platform/engine.h"
#include "platform/ui.h"

class DesktopTouchBridge : public qv::Component {
 public:
  /// The pointer the bridge presses with (apart from the mouse, fingers and scripts).
  static constexpr int kBridgePointer = 150;
  /// The left stick counts beyond this deflection; below it the keys decide.
  float stickDeadZone = 0.25f;

  KeyBindings bindings;

  std::string typeName() const override { return "DesktopTouchBridge"; }

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  /// Runs the bridge at step 1 of every frame while it is enabled.
  struct Pump : qv::EngineSystem {
    DesktopTouchBridge* bridge = nullptr;
    void beginFrame(qv::Engine&) override { bridge->pump(); }
  };

  void pump();

  TouchControlsDriver finger_{kBridgePointer};
  Pump pump_;
};
