#include "content/templates/touch_screen_controls.h"

#include <string>

#include "game/combat/units/desktop_touch_bridge.h"
#include "game/combat/units/input_manager.h"
#include "game/combat/units/ui_button.h"
#include "game/combat/units/ui_joystick.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

/// An image with the named sprite when it is loaded (headless runs have none), else a plain
/// translucent disc stand-in of the same size.
Image& picture(GameObject& object, std::string_view sprite) {
  auto& image = object.addComponent<Image>();
  image.preserveAspect = true;
  if (object.engine().resources().has<Sprite>(sprite))
    image.setSprite(sprite);
  else
    image.color = Color(1, 1, 1, 0.35f);
  return image;
}

UIButton& actionButton(Engine& engine, Transform& parent, const char* name, std::string_view sprite, Vec2 position,
                       INPUTACTION action) {
  GameObject& object = engine.createObject(name, &parent);
  object.setLayer(Layers::UI);
  object.addComponent<RectTransform>().place({1, 0}, {124, 124}, position);
  picture(object, sprite);
  auto& button = object.addComponent<UIButton>();
  button.actionDown = action;
  button.actionUp = INPUTACTION::NONE;
  return button;
}

}  // namespace

GameObject& buildTouchScreenControls(Engine& engine, Transform* parent) {
  return engine.build([&]() -> GameObject& {
    GameObject& screen = engine.createObject(std::string(InputManager::kTouchScreenControls), parent);
    screen.setLayer(Layers::UI);
    screen.addComponent<Canvas>();
    screen.addComponent<RectTransform>().stretch();
    // Translucent, so the fight shows through the controls.
    screen.addComponent<CanvasGroup>().alpha = 0.8f;

    GameObject& stick = engine.createObject("Joystick", &screen.transform());
    stick.setLayer(Layers::UI);
    stick.addComponent<RectTransform>().place({0, 0}, {180, 180}, {190, 180});
    picture(stick, "joystick-base");
    GameObject& knob = engine.createObject("Knob", &stick.transform());
    knob.setLayer(Layers::UI);
    auto& knobRect = knob.addComponent<RectTransform>();
    knobRect.place({0.5f, 0.5f}, {96, 96});
    picture(knob, "joystick-knob").raycastTarget = false;  // the stick under it takes the finger
    auto& joystick = stick.addComponent<UIJoystick>();
    joystick.handle = &knobRect;

    actionButton(engine, screen.transform(), "PunchButton", "button-punch", {-320, 120}, INPUTACTION::PUNCH);
    actionButton(engine, screen.transform(), "KickButton", "button-kick", {-170, 200}, INPUTACTION::KICK);
    actionButton(engine, screen.transform(), "JumpButton", "button-jump", {-170, 60}, INPUTACTION::JUMP);
    // Defence is held, not sent: the button drives the shared flag while pressed.
    actionButton(engine, screen.transform(), "DefendButton", "button-defend", {-320, 270}, INPUTACTION::DEFEND)
        .updateEveryFrame = true;

    screen.addComponent<DesktopTouchBridge>();
    return screen;
  });
}

}  // namespace qv::content
