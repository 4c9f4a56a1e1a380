#include "content/templates/touch_screen_controls.h"

#include <string>

#include "game/combat/units/desktop_touch_bridge.h"
#include "game/combat/units/input_manager.h"
#include "game/combat/units/input_profile.h"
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

/// Sizes and places of the controls, in canvas units: where the stick's bottom-left corner sits
/// from the screen's bottom-left corner, and each button's bottom-right corner from the
/// screen's bottom-right one.
struct ControlsLayout {
  float stickSize, knobSize, stickRadius;
  Vec2 stick;
  float buttonSize;
  Vec2 punch, kick, jump, defend;
};

// The desktop's: the mouse is precise.
constexpr ControlsLayout kDesktopLayout{180, 96, 40, {190, 180}, 124, {-320, 120}, {-170, 200}, {-170, 60}, {-320, 270}};
// The phone's, for a thumb: a canvas unit is about 0.1 mm on a phone held sideways, so the
// buttons are some 16 mm across with 3 mm between them and 4 mm from the edges (a thumb's pad
// is wider than a fingertip), the stick 30 mm, and its knob travels 8 mm.
constexpr ControlsLayout kPhoneLayout{300, 140, 80, {50, 50}, 160, {-230, 40}, {-60, 230}, {-40, 40}, {-250, 230}};

UIButton& actionButton(Engine& engine, Transform& parent, const char* name, std::string_view sprite, Vec2 position,
                       float size, INPUTACTION action) {
  GameObject& object = engine.createObject(name, &parent);
  object.setLayer(Layers::UI);
  object.addComponent<RectTransform>().place({1, 0}, {size, size}, position);
  picture(object, sprite);
  auto& button = object.addComponent<UIButton>();
  button.actionDown = action;
  button.actionUp = INPUTACTION::NONE;
  return button;
}

}  // namespace

GameObject& buildTouchScreenControls(Engine& engine, Transform* parent) {
  const InputProfile profile = InputProfileSetting::fromSettings();
  const ControlsLayout& layout = profile == InputProfile::Phone ? kPhoneLayout : kDesktopLayout;
  return engine.build([&]() -> GameObject& {
    GameObject& screen = engine.createObject(std::string(InputManager::kTouchScreenControls), parent);
    screen.setLayer(Layers::UI);
    screen.addComponent<Canvas>();
    screen.addComponent<RectTransform>().stretch();
    // Translucent, so the fight shows through the controls.
    screen.addComponent<CanvasGroup>().alpha = 0.8f;

    GameObject& stick = engine.createObject("Joystick", &screen.transform());
    stick.setLayer(Layers::UI);
    stick.addComponent<RectTransform>().place({0, 0}, {layout.stickSize, layout.stickSize}, layout.stick);
    picture(stick, "joystick-base");
    GameObject& knob = engine.createObject("Knob", &stick.transform());
    knob.setLayer(Layers::UI);
    auto& knobRect = knob.addComponent<RectTransform>();
    knobRect.place({0.5f, 0.5f}, {layout.knobSize, layout.knobSize});
    picture(knob, "joystick-knob").raycastTarget = false;  // the stick under it takes the finger
    auto& joystick = stick.addComponent<UIJoystick>();
    joystick.handle = &knobRect;
    joystick.radius = layout.stickRadius;

    const float button = layout.buttonSize;
    actionButton(engine, screen.transform(), "PunchButton", "button-punch", layout.punch, button, INPUTACTION::PUNCH);
    actionButton(engine, screen.transform(), "KickButton", "button-kick", layout.kick, button, INPUTACTION::KICK);
    actionButton(engine, screen.transform(), "JumpButton", "button-jump", layout.jump, button, INPUTACTION::JUMP);
    // Defence is held, not sent: the button drives the shared flag while pressed.
    actionButton(engine, screen.transform(), "DefendButton", "button-defend", layout.defend, button, INPUTACTION::DEFEND)
        .updateEveryFrame = true;

    // A phone has no keyboard or pad: touch is all that reaches the fight.
    if (profile == InputProfile::Desktop) screen.addComponent<DesktopTouchBridge>();
    return screen;
  });
}

}  // namespace qv::content
