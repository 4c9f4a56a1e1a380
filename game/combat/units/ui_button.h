// An on-screen action button: a combat action on press and on release, and optionally the
// shared defence flag while held.
#pragma once

#include <string>

#include "game/combat/units/unit_types.h"
#include "platform/engine.h"
#include "platform/ui.h"

class UIButton : public qv::Component, public qv::PointerDownHandler, public qv::PointerUpHandler {
 public:
  INPUTACTION actionDown = INPUTACTION::NONE;
  INPUTACTION actionUp = INPUTACTION::NONE;
  /// Drives InputManager::defendKeyDown while pressed.
  bool updateEveryFrame = false;
  bool pressed = false;

  void onPointerDown(qv::PointerEvent& e) override;
  void onPointerUp(qv::PointerEvent& e) override;

  std::string typeName() const override { return "UIButton"; }

 protected:
  void update() override;
  void onDisable() override;
};
