// One fighter's portrait on the character-selection screen: its template, its HUD sprite, a
// border coloured by hover and selection, and a click sound.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/ui.h"

class CharSelection;

class UICharSelectionPortrait : public qv::Component,
                                public qv::PointerEnterHandler,
                                public qv::PointerExitHandler,
                                public qv::PointerClickHandler {
 public:
  /// The fighter's template.
  std::string PlayerPrefab;
  /// The fighter's HUD sprite by name.
  std::string HUDPortrait;
  qv::Handle<qv::Image> Border;
  qv::Color BorderColorDefault = qv::Color::white();
  qv::Color BorderColorOver = qv::Color::hex(0xffd95a);
  qv::Color BorderColorHighlight = qv::Color::hex(0xff9a3c);
  /// Played when chosen; empty for none.
  std::string PlaySFXOnClick;
  bool Selected = false;

  /// Chooses this portrait on the screen above it.
  void OnClick();
  /// Selected or not, with the matching border colour.
  void setSelected(bool selected);

  void onPointerEnter(qv::PointerEvent& e) override;
  void onPointerExit(qv::PointerEvent& e) override;
  void onPointerClick(qv::PointerEvent& e) override;
  std::string typeName() const override { return "UICharSelectionPortrait"; }

 private:
  void setBorder(qv::Color color);
};
