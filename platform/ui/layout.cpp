#include <algorithm>
#include <cmath>

#include "platform/singleton.h"
#include "platform/ui.h"
#include "platform/ui/tree.h"

namespace qv {

using ui_detail::mul;

// ---------------------------------------------------------------------------------------------
// Canvas

namespace {
std::vector<Canvas*>& canvasRegistry() {
  static ProcessValue<std::vector<Canvas*>> all;
  return all.get();
}
ProcessValue<std::uint64_t> nextCanvasSequence{1};
}  // namespace

Canvas::Canvas() : sequence_(nextCanvasSequence.get()++) {}

float Canvas::scaleFor(Vec2 screen, float match, Vec2 reference) {
  if (!(screen.x > 0) || !(screen.y > 0) || !(reference.x > 0) || !(reference.y > 0)) return 1;
  const float lw = std::log(screen.x / reference.x), lh = std::log(screen.y / reference.y);
  return std::exp(lerp(lw, lh, clamp01(match)));
}

float Canvas::scaleFactor() const { return scaleFor(Singleton<UiScreen>::instance().size, matchWidthOrHeight); }

Vec2 Canvas::size() const {
  const float s = scaleFactor();
  const Vec2 screen = Singleton<UiScreen>::instance().size;
  return {screen.x / s, screen.y / s};
}

bool Canvas::isRoot() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().getComponent<Canvas>()) return false;
  return true;
}

const std::vector<Canvas*>& Canvas::enabledCanvases() { return canvasRegistry(); }

void Canvas::onEnable() {
  auto& all = canvasRegistry();
  if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void Canvas::onDisable() { std::erase(canvasRegistry(), this); }

Canvas::~Canvas() { std::erase(canvasRegistry(), this); }

// ---------------------------------------------------------------------------------------------
// RectTransform

Rect RectTransform::layout(const Rect& parent) const {
  const Vec2 amin = parent.min() + mul(parent.size(), anchorMin);
  const Vec2 amax = parent.min() + mul(parent.size(), anchorMax);
  const Vec2 span = amax - amin;
  const Vec2 size = span + sizeDelta;
  const Vec2 pivotAt = amin + mul(span, pivot) + anchoredPosition;
  return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

Vec2 RectTransform::offsetMin() const { return anchoredPosition - mul(sizeDelta, pivot); }

Vec2 RectTransform::offsetMax() const { return anchoredPosition + mul(sizeDelta, Vec2{1 - pivot.x, 1 - pivot.y}); }

void RectTransform::setOffsets(Vec2 omin, Vec2 omax) {
  sizeDelta = omax - omin;
  anchoredPosition = omin + mul(sizeDelta, pivot);
}

void RectTransform::stretch(Insets inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  setOffsets({inset.left, inset.bottom}, {-inset.right, -inset.top});
}

void RectTransform::place(Vec2 anchor, Vec2 size, Vec2 position, std::optional<Vec2> pivotAt) {
  anchorMin = anchorMax = anchor;
  pivot = pivotAt.value_or(anchor);
  sizeDelta = size;
  anchoredPosition = position;
}

Rect RectTransform::localRect() const { return ui_detail::frameOf(gameObject()).local; }

Rect RectTransform::canvasRect() const { return ui_detail::frameOf(gameObject()).canvasRect(); }

Rect RectTransform::screenRect() const {
  const Rect r = canvasRect();
  const float s = ui_detail::canvasScaleOf(gameObject());
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

bool RectTransform::screenToLocal(Vec2 screen, Vec2& local) const {
  const ui_detail::Frame f = ui_detail::frameOf(gameObject());
  if (!f.toCanvas.invertible()) return false;
  const float s = ui_detail::canvasScaleOf(gameObject());
  const Vec2 q = f.toCanvas.inverse(screen * (1.0f / s));
  local = q - (f.local.min() + mul(f.local.size(), pivot));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Frames

namespace ui_detail {

Rect Affine::apply(const Rect& r) const {
  const Vec2 a = apply(r.min()), b = apply(r.max());
  return Rect::fromMinMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
}

Affine Affine::scaledAround(Vec2 c, Vec2 s) const {
  // this ∘ (p ↦ s·(p − c) + c)
  return {sx * s.x, sy * s.y, sx * c.x * (1 - s.x) + tx, sy * c.y * (1 - s.y) + ty};
}

Canvas* rootCanvasOf(const GameObject& object) {
  Canvas* root = nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().getComponent<Canvas>()) root = c;
  return root;
}

Frame rootFrame(const Canvas* canvas) {
  Frame f;
  const Vec2 size = canvas ? canvas->size() : [] {
    const Vec2 screen = Singleton<UiScreen>::instance().size;
    const float s = Canvas::scaleFor(screen, 0.5f);
    return Vec2{screen.x / s, screen.y / s};
  }();
  f.local = {0, 0, size.x, size.y};
  return f;
}

Frame childFrame(const GameObject& child, const Frame& parent) {
  Frame f;
  const auto* rt = child.getComponent<RectTransform>();
  f.local = rt ? rt->layout(parent.local) : parent.local;
  f.pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  const Vec3 s3 = child.transform().localScale;
  const Vec2 s{s3.x, s3.y};
  f.toCanvas =
      s == Vec2{1, 1} ? parent.toCanvas : parent.toCanvas.scaledAround(f.local.min() + mul(f.local.size(), f.pivot), s);
  return f;
}

Frame frameOf(const GameObject& object) {
  Canvas* root = rootCanvasOf(object);
  std::vector<const GameObject*> chain;  // from the object up to (not including) the root
  const GameObject* top = root ? &root->gameObject() : nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (&t->gameObject() == top) break;
    if (!top && !t->parent()) {  // no canvas: the topmost object is the root
      top = &t->gameObject();
      break;
    }
    chain.push_back(&t->gameObject());
  }
  Frame f = rootFrame(root);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) f = childFrame(**it, f);
  return f;
}

float canvasScaleOf(const GameObject& object) {
  if (Canvas* root = rootCanvasOf(object)) return root->scaleFactor();
  return Canvas::scaleFor(Singleton<UiScreen>::instance().size, 0.5f);
}

}  // namespace ui_detail
}  // namespace qv
