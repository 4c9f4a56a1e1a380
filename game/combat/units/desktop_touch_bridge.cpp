#include "game/combat/units/desktop_touch_bridge.h"

#include "game/combat/units/input_manager.h"
#include "game/combat/units/ui_button.h"
#include "game/combat/units/ui_joystick.h"

void DesktopTouchBridge::awake() { bindings = KeyBindings::current(); }

void DesktopTouchBridge::onEnable() {
  finger_.findControls(gameObject());
  pump_.bridge = this;
  engine().addSystem(pump_, qv::SystemPriority::Game);
}

void DesktopTouchBridge::pump() {
  using Control = TouchControlsDriver::Control;
  // A paused game (its time stands still) takes no blows: keys held meanwhile would queue them
  // for the moment it resumes. The finger lets go, and a key still held presses again then.
  if (engine().time().timeScale() == 0) {
    finger_.releaseAll();
    return;
  }
  const qv::Input& input = qv::Input::of(engine());
  qv::Vec2 want;
  auto held = [&](KeyBindings::Action a) {
    return KeyBindings::anyHeld(input, bindings.keys(a)) || KeyBindings::anyHeld(input, bindings.pad(a));
  };
  if (held(KeyBindings::Left)) want.x = -1;
  if (held(KeyBindings::Right)) want.x = 1;
  if (held(KeyBindings::Up)) want.y = 1;
  if (held(KeyBindings::Down)) want.y = -1;
  const qv::Vec2 pad{input.axis(qv::kAxisJoypadLeftRight), input.axis(qv::kAxisJoypadUpDown)};
  if (pad.length() > stickDeadZone) want = pad;
  finger_.driveStick(want);
  finger_.driveButton(Control::Punch,
                      KeyBindings::anyHeld(input, bindings.punch) || KeyBindings::anyHeld(input, bindings.padPunch));
  finger_.driveButton(Control::Kick,
                      KeyBindings::anyHeld(input, bindings.kick) || KeyBindings::anyHeld(input, bindings.padKick));
  finger_.driveButton(Control::Defend,
                      KeyBindings::anyHeld(input, bindings.defend) || KeyBindings::anyHeld(input, bindings.padDefend));
  finger_.driveButton(Control::Jump,
                      KeyBindings::anyHeld(input, bindings.jump) || KeyBindings::anyHeld(input, bindings.padJump));
}

void DesktopTouchBridge::onDisable() {
  engine().removeSystem(pump_);
  finger_.releaseAll();  // let go of everything this bridge holds
}
