// Walking a UI tree: the frame of an element (its rectangle and the mapping of its units to
// canvas units), the receivers of pointer events, and the nine-slice drawing that images and
// the alert share.
#pragma once

#include <vector>

#include "platform/ui.h"
#include "platform/ui_draw.h"

namespace qv::ui_detail {

inline Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

/// p ↦ (sx·p.x + tx, sy·p.y + ty): the parents' scales around their pivots, folded together.
struct Affine {
  float sx = 1, sy = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {sx * p.x + tx, sy * p.y + ty}; }
  /// The image of a rectangle, corners sorted (a negative scale mirrors it).
  Rect apply(const Rect& r) const;
  /// This mapping after a scale by s around the point c.
  Affine scaledAround(Vec2 c, Vec2 s) const;
  bool invertible() const { return sx != 0 && sy != 0; }
  Vec2 inverse(Vec2 p) const { return {(p.x - tx) / sx, (p.y - ty) / sy}; }
};

/// An element's rectangle in its own units and their mapping to canvas units.
struct Frame {
  Rect local;
  Affine toCanvas;
  Vec2 pivot{0.5f, 0.5f};
  Rect canvasRect() const { return toCanvas.apply(local); }
  Vec2 scale() const { return {toCanvas.sx, toCanvas.sy}; }
};

/// The topmost canvas among the object and its parents, or none.
Canvas* rootCanvasOf(const GameObject& object);
/// The frame of a root: the whole canvas (the reference screen when there is no canvas).
Frame rootFrame(const Canvas* canvas);
/// The frame of a child from its parent's.
Frame childFrame(const GameObject& child, const Frame& parent);
/// The frame of any object, walking down from its root canvas.
Frame frameOf(const GameObject& object);
/// Pixels per canvas unit for an object's root canvas.
float canvasScaleOf(const GameObject& object);

/// Receivers of one kind of pointer event on an object: its enabled components of type H.
template <class H>
std::vector<H*> receivers(GameObject& object) {
  std::vector<H*> out;
  for (const auto& c : object.components())
    if (c->isActiveAndEnabled())
      if (auto* h = dynamic_cast<H*>(c.get())) out.push_back(h);
  return out;
}

/// The object itself or the nearest parent with a receiver of H.
template <class H>
GameObject* handlerFor(GameObject* object) {
  for (Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
    if (!receivers<H>(t->gameObject()).empty()) return &t->gameObject();
  return nullptr;
}

/// Nine-slice, simple or filled drawing of a sprite (borders scaled by `borderScale`).
void emitSprite(UiDrawBuilder& out, const Rect& rect, const std::shared_ptr<const Sprite>& sprite, Image::Type type,
                Color color, Vec2 borderScale);

}  // namespace qv::ui_detail
