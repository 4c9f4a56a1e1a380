#include "game/combat/units/desktop_touch_bridge.h"

#include "game/combat/units/input_manager.h"
#include "game/combat/units/ui_button.h"
#include "game/combat/units/ui_joystick.h"

void DesktopTouchBridge::awake() { bindings = KeyBindings::fromSettings(); }

void DesktopTouchBridge::onEnable() {
  finger_.findControls(gameObject());
  pump_.bridge = this;
  engine().addSystem(pump_, qv::SystemPriority::Game);
}

void DesktopTouchBridge::pump() {
  using Control = TouchControlsDriver::Control;
  const qv::Input& input = qv::Input::of(engine());
  qv::Vec2 want;
  if (KeyBindings::anyHeld(input, bindings.left)) want.x = -1;
  if (KeyBindings::anyHeld(input, bindings.right)) want.x = 1;
  if (KeyBindings::anyHeld(input, bindings.up)) want.y = 1;
  if (KeyBindings::anyHeld(input, bindings.down)) want.y = -1;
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
