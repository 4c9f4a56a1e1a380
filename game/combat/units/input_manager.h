// The input front end of a fight: keyboard, joypad and on-screen touch controls turned into two
// process-wide events (a movement vector every frame, combat actions per press) and one shared
// flag, defence held.
#pragma once

#include <string>

#include "game/combat/units/unit_types.h"
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/input.h"
#include "platform/singleton.h"

class ScreenMenus;

class InputManager : public qv::Component {
 public:
  /// The screen of the on-screen controls.
  static constexpr const char* kTouchScreenControls = "TouchScreenControls";

  /// The sources. The scene start switches keyboard and joypad off and touch on: the touch
  /// controls are the game's one source, on a phone as on the desktop (where a bridge drives
  /// them from the keyboard and a pad).
  bool UseKeyboardInput = false;
  bool UseJoypadInput = false;
  bool UseTouchScreenInput = false;

  qv::Key Left = qv::Key::Left;
  qv::Key Right = qv::Key::Right;
  qv::Key Up = qv::Key::Up;
  qv::Key Down = qv::Key::Down;
  qv::Key PunchKey = qv::Key::Z;
  qv::Key KickKey = qv::Key::X;
  qv::Key DefendKey = qv::Key::C;
  qv::Key JumpKey = qv::Key::Space;
  int JoypadPunch = 2;
  int JoypadKick = 3;
  int JoypadDefend = 1;
  int JoypadJump = 0;

  /// Movement input, raised every frame.
  static inline qv::Event<qv::Vec2> onInputEvent;
  /// Combat actions; every source goes through CombatInputEvent.
  static inline qv::Event<INPUTACTION> onCombatInputEvent;
  /// Defence held, shared by all sources; player combat polls it. It outlives scenes, not a
  /// fresh process.
  static inline qv::ProcessValue<bool> defendKeyDown{false};

  /// The component that is the scene's screen manager, looked up when the scene starts; none
  /// without one.
  qv::Handle<qv::Component> uiManager_;
  ScreenMenus* uiManager() const;
  /// Current movement input; the virtual joystick writes it directly.
  qv::Vec2 dir;
  /// The touch-control screen has been shown by this manager.
  bool TouchScreenActive = false;

  static void InputEvent(qv::Vec2 dir);
  static void CombatInputEvent(INPUTACTION action);
  static void OnDefendButtonPress(bool state) { defendKeyDown = state; }
  static bool isDefendKeyDown() { return defendKeyDown; }

  std::string typeName() const override { return "InputManager"; }

 protected:
  void start() override;
  void update() override;

 private:
  void KeyboardControls(const qv::Input& input);
  void JoyPadControls(const qv::Input& input);
  void TouchScreenControls();
};

/// The unit vector along v; (0, 0) for a vector too short to have a direction.
qv::Vec2 normalize2D(qv::Vec2 v);
