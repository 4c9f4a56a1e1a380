// The on-screen stick: a knob dragged within a radius of its centre, writing the direction of
// its offset into the input manager, and gliding back to the centre when let go.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

class InputManager;

class UIJoystick : public qv::Component,
                   public qv::PointerDownHandler,
                   public qv::DragHandler,
                   public qv::PointerUpHandler {
 public:
  /// The movable knob.
  qv::Handle<qv::RectTransform> handle;
  /// Maximum knob offset from the centre, UI units.
  float radius = 40;
  /// Speed of the glide back to the centre, 1/s.
  float autoReturnSpeed = 8;
  /// The knob is gliding back to the centre.
  bool returnToStartPos = false;
  /// The area pointer positions are converted in: the stick's own rectangle.
  qv::Handle<qv::RectTransform> parentRect;
  /// Receives the stick's direction.
  qv::Handle<InputManager> inputmanager;

  /// The knob offset divided by radius, or its unit vector at radius or beyond.
  qv::Vec2 Coordinates() const;
  /// The knob's offset from the centre, UI units.
  qv::Vec2 knobOffset() const;
  /// A finger is on the stick.
  bool held() const { return held_; }
  /// The screen point (pixels) at which a finger puts the knob at this offset: what the
  /// desktop bridge presses.
  qv::Vec2 screenPointFor(qv::Vec2 offset) const;

  void onPointerDown(qv::PointerEvent& e) override;
  void onDrag(qv::PointerEvent& e) override;
  void onPointerUp(qv::PointerEvent& e) override;

  std::string typeName() const override { return "UIJoystick"; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  /// Where the knob's anchors put offset 0, relative to the stick's pivot.
  qv::Vec2 anchorReference() const;
  void moveKnob(const qv::PointerEvent& e);
  void setKnob(qv::Vec2 offset);
  bool held_ = false;
};
