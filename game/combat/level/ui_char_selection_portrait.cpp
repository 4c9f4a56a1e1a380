/*
 * Passes a click up to the selection screen, which is handed this portrait, while hovering only
 * recolours the border.
 */
#include "game/combat/level/ui_char_selection_portrait.h"

#include "game/combat/level/char_selection.h"

void UICharSelectionPortrait::OnClick() {
  if (auto* screen = gameObject().getComponentInParent<CharSelection>()) screen->SelectPortrait(*this);
}

void UICharSelectionPortrait::setSelected(bool selected) {
  Selected = selected;
  setBorder(selected ? BorderColorHighlight : BorderColorDefault);
}

void UICharSelectionPortrait::onPointerEnter(qv::PointerEvent&) {
  // A selected portrait keeps its highlight: without this test here and on exit, passing the
  // pointer over it would lose that colour.
  if (!Selected) setBorder(BorderColorOver);
}

void UICharSelectionPortrait::onPointerExit(qv::PointerEvent&) {
  if (!Selected) setBorder(BorderColorDefault);
}

void UICharSelectionPortrait::onPointerClick(qv::PointerEvent&) { OnClick(); }

void UICharSelectionPortrait::setBorder(qv::Color color) {
  if (qv::Image* image = Border.get()) image->color = color;
}
