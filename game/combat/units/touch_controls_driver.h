// A virtual finger on the on-screen controls: pushes the stick's knob and holds the punch, kick,
// defend and jump buttons as a finger would, so the game sees touch input only. The desktop's
// keyboard bridge and the bot both press the controls through one of these.
#pragma once

#include <array>

#include "platform/engine.h"
#include "platform/event.h"
#include "platform/ui.h"

class UIButton;
class UIJoystick;

class TouchControlsDriver {
 public:
  enum Control { Punch, Kick, Defend, Jump, ControlCount };

  /// One call on a finger, as a recording keeps it.
  struct Drive {
    enum class What { Stick, Button, ReleaseAll };
    What what = What::Stick;
    int pointerId = 0;
    qv::Vec2 stick;               // Stick: where it is pushed
    Control control = Punch;      // Button
    bool held = false;
  };
  /// Raised for every call on any finger, before it acts.
  static inline qv::Event<const Drive&> onDrive;

  explicit TouchControlsDriver(int pointerId) : pointerId_(pointerId) {}
  int pointerId() const { return pointerId_; }

  /// Finds the stick and the buttons under `root` (inactive ones too).
  void findControls(qv::GameObject& root);
  /// Finds them anywhere in the scene.
  void findControls(qv::Engine& engine);
  bool hasControls() const;

  /// Pushes the knob all the way towards `want` (screen axes: x right, y up); zero lets go.
  void driveStick(qv::Vec2 want);
  /// Presses or releases a button; nothing when it is already so.
  void driveButton(Control control, bool held);
  /// Lets go of everything held.
  void releaseAll();

 private:
  qv::PointerEvent pointerAt(qv::Vec2 position, qv::GameObject* pressed) const;

  int pointerId_;
  qv::Handle<UIJoystick> stick_;
  std::array<qv::Handle<UIButton>, ControlCount> buttons_{};
  std::array<bool, ControlCount> held_{};
  bool stickHeld_ = false;
  qv::Vec2 stickOffset_;
};
