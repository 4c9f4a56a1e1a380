#include <algorithm>
#include <typeinfo>
#include <utility>

#include "platform/singleton.h"
#include "platform/ui.h"
#include "platform/ui_system.h"
#include "platform/ui/tree.h"

namespace qv {

using ui_detail::Frame;
using ui_detail::handlerFor;
using ui_detail::receivers;

namespace {

/// What a component is to the walks of the tree. A component's type decides it, so it is found
/// once per type and kept.
enum class Role : std::uint8_t { Other, Rect, Graphic, Group, Clip, Canvas };
using RoleCache = std::vector<std::pair<const std::type_info*, std::uint8_t>>;

Role roleOf(RoleCache& cache, const Component& c) {
  const std::type_info* type = &typeid(c);
  for (const auto& [t, role] : cache)
    if (t == type) return static_cast<Role>(role);
  const Role role = dynamic_cast<const Graphic*>(&c)         ? Role::Graphic
                    : dynamic_cast<const CanvasGroup*>(&c)   ? Role::Group
                    : dynamic_cast<const RectMask*>(&c)      ? Role::Clip
                    : dynamic_cast<const RecycledList*>(&c)  ? Role::Clip
                    : dynamic_cast<const Canvas*>(&c)        ? Role::Canvas
                    : dynamic_cast<const RectTransform*>(&c) ? Role::Rect
                                                             : Role::Other;
  cache.emplace_back(type, static_cast<std::uint8_t>(role));
  return role;
}

/// Walked objects are those the walk goes down to: active, not destroyed.
bool walked(const GameObject& o) { return o.activeSelf() && !o.isDestroyed(); }

/// What a subtree inherits while it is walked.
struct WalkState {
  float alpha = 1;
  bool blocksRaycasts = true;
  bool clipped = false;
  Rect clip;  // canvas units
};

// The two walks below go down the same objects and read the same things: a change to what
// walk() reads must go into writeTreeKey() too.

/// Visits an active object and its active children in draw order with their rectangles and
/// graphics; a disabled canvas below the root hides its subtree.
template <class Visit>
void walk(GameObject& node, const Frame& frame, WalkState state, Visit& visit, RoleCache& roles) {
  std::vector<Graphic*> graphics;
  bool clips = false;
  for (const auto& c : node.components()) {
    Component* comp = c.get();
    const Role role = roleOf(roles, *comp);
    if (role == Role::Other || role == Role::Rect) continue;
    if (!comp->isActiveAndEnabled()) {
      if (role == Role::Canvas && !comp->destroyed() && !comp->enabled()) return;
      continue;
    }
    if (role == Role::Graphic) {
      graphics.push_back(static_cast<Graphic*>(comp));
    } else if (role == Role::Group) {
      const auto* group = static_cast<CanvasGroup*>(comp);
      state.alpha *= group->alpha;
      state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
    } else if (role == Role::Clip) {
      clips = true;
    }
  }
  const Rect rect = frame.canvasRect();
  visit(node, rect, frame.scale(), state, graphics);
  if (clips) {
    state.clip = state.clipped ? state.clip.intersect(rect) : rect;
    state.clipped = true;
  }
  for (Transform* child : node.transform().children()) {
    GameObject& go = child->gameObject();
    if (!walked(go)) continue;
    walk(go, ui_detail::childFrame(go, frame), state, visit, roles);
  }
}

/// Writes what drawing reads of an object and its walked children: the object, its scale, its
/// rectangles, the flags of its UI components and the fields of the enabled ones; each object's
/// words end with a mark, so the same objects in another shape of tree make another key.
void writeTreeKey(const GameObject& node, UiDrawKey& key, RoleCache& roles) {
  enum : std::uint64_t { kEnd = ~std::uint64_t{0}, kHidden = ~std::uint64_t{1} };
  key.pointer(&node);
  key.word(node.id());
  const Vec3 scale = node.transform().localScale;
  key.vec({scale.x, scale.y});
  for (const auto& c : node.components()) {
    const Component* comp = c.get();
    const Role role = roleOf(roles, *comp);
    // A destroyed component counts as gone, as it is for the walk: the key stays the same when
    // it is freed at the end of the frame.
    if (role == Role::Other || comp->destroyed()) continue;
    const bool on = comp->isActiveAndEnabled();
    key.word(static_cast<std::uint64_t>(role) | std::uint64_t{on} << 8);
    if (role == Role::Rect) {
      // The layout reads the first live one, enabled or not.
      const auto* rt = static_cast<const RectTransform*>(comp);
      key.vec(rt->anchorMin);
      key.vec(rt->anchorMax);
      key.vec(rt->pivot);
      key.vec(rt->anchoredPosition);
      key.vec(rt->sizeDelta);
      continue;
    }
    if (!on) {
      if (role == Role::Canvas && !comp->enabled()) {
        key.word(kHidden);
        key.word(kEnd);
        return;
      }
      continue;
    }
    if (role == Role::Graphic) static_cast<const Graphic*>(comp)->addDrawInputs(key);
    if (role == Role::Group) key.number(static_cast<const CanvasGroup*>(comp)->alpha);
  }
  for (const Transform* child : node.transform().children())
    if (walked(child->gameObject())) writeTreeKey(child->gameObject(), key, roles);
  key.word(kEnd);
}

/// Calls every receiver of H on the object.
template <class H, class F>
void execute(GameObject* object, F&& fn) {
  if (!object) return;
  for (H* h : receivers<H>(*object)) fn(*h);
}

bool isSelfOrBelow(const GameObject* object, const GameObject& root) {
  for (const Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}

UiSystem::~UiSystem() = default;

void UiSystem::setScreenSize(int width, int height) {
  Singleton<UiScreen>::instance().size = {static_cast<float>(std::max(1, width)),
                                          static_cast<float>(std::max(1, height))};
}

Vec2 UiSystem::screenSize() const { return Singleton<UiScreen>::instance().size; }

void UiSystem::setTextMetrics(const TextMetrics* metrics) { metrics_ = metrics; }

const TextMetrics& UiSystem::textMetrics() const { return metrics_ ? *metrics_ : approx_; }

ModalAlert* UiSystem::modal() const { return dynamic_cast<ModalAlert*>(NativeAlert::installed()); }

void UiSystem::rootCanvases(std::vector<Canvas*>& roots) const {
  roots.clear();
  for (Canvas* c : Canvas::enabledCanvases())
    if (&c->engine() == &engine_ && c->isActiveAndEnabled() && c->isRoot()) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->sequence() < b->sequence();
  });
}

// ---------------------------------------------------------------------------------------------
// Hits

GameObject* UiSystem::raycast(Vec2 screen) const {
  std::vector<Canvas*> roots;  // its own: a pointer handler may raycast again
  rootCanvases(roots);
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    Canvas& canvas = **it;
    const float s = canvas.scaleFactor();
    const Vec2 p = screen * (1.0f / s);
    GameObject* hit = nullptr;
    auto visit = [&](GameObject& node, const Rect& rect, Vec2, const WalkState& st, const std::vector<Graphic*>& gs) {
      if (!st.blocksRaycasts || !rect.contains(p) || (st.clipped && !st.clip.contains(p))) return;
      for (Graphic* g : gs)
        if (g->raycastTarget) hit = &node;
    };
    walk(canvas.gameObject(), ui_detail::rootFrame(&canvas), WalkState{}, visit, roles_);
    if (hit) return hit;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Pointers

UiSystem::Pointer& UiSystem::pointer(int id) { return pointers_[id]; }

bool UiSystem::pointerHeld(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second.down;
}

GameObject* UiSystem::live(std::uint64_t id) const {
  if (id == 0) return nullptr;
  for (GameObject* o : engine_.objects())
    if (o->id() == id) return o->isDestroyed() ? nullptr : o;
  return nullptr;
}

PointerEvent UiSystem::eventFor(int id, const Pointer& p, Vec2 position) const {
  PointerEvent e;
  e.pointerId = id;
  e.position = position;
  e.delta = position - p.position;
  e.pressPosition = p.pressPosition;
  e.pressed = live(p.pressTarget);
  e.dragging = p.dragging;
  return e;
}

void UiSystem::updateHover(Pointer& p, GameObject* hit, PointerEvent& e) {
  std::vector<std::uint64_t> chain;
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) chain.push_back(t->gameObject().id());
  if (chain == p.hoverChain) return;
  const std::vector<std::uint64_t> old = std::move(p.hoverChain);
  p.hoverChain = chain;
  auto contains = [](const std::vector<std::uint64_t>& v, std::uint64_t id) {
    return std::find(v.begin(), v.end(), id) != v.end();
  };
  e.hovered = hit;
  for (std::uint64_t id : old)
    if (!contains(chain, id)) execute<PointerExitHandler>(live(id), [&](PointerExitHandler& h) { h.onPointerExit(e); });
  for (std::uint64_t id : chain)
    if (!contains(old, id))
      execute<PointerEnterHandler>(live(id), [&](PointerEnterHandler& h) { h.onPointerEnter(e); });
}

void UiSystem::syncModal() {
  const bool up = modal() && modal()->showing();
  if (up && !modalSeen_) cancelPointers();
  modalSeen_ = up;
}

UiSystem::OutsideCall::OutsideCall(UiSystem& system, PointerInput::Phase phase, int id, Vec2 position, Vec2 delta)
    : ui(system) {
  if (ui.callDepth_++ == 0) ui.pointerInput.raise(PointerInput{phase, id, position, delta});
}

void UiSystem::pointerDown(int id, Vec2 position) {
  OutsideCall call(*this, PointerInput::Phase::Down, id, position);
  syncModal();
  if (pointerHeld(id)) pointerUp(id, position);
  Pointer& p = pointer(id);
  if (ModalAlert* m = modal(); m && m->showing()) {
    m->pointerDown(id, position, screenSize(), textMetrics());
    p.down = true;
    p.position = p.pressPosition = position;
    return;
  }
  GameObject* hit = raycast(position);
  PointerEvent e = eventFor(id, p, position);
  e.hovered = hit;
  updateHover(p, hit, e);
  p.down = true;
  p.position = p.pressPosition = position;
  p.dragging = false;
  p.eligibleForClick = true;
  e.pressPosition = position;
  e.delta = {};
  GameObject* press = handlerFor<PointerDownHandler>(hit);
  if (press) execute<PointerDownHandler>(press, [&](PointerDownHandler& h) { h.onPointerDown(e); });
  if (!press) press = handlerFor<PointerClickHandler>(hit);
  GameObject* drag = handlerFor<DragHandler>(hit);
  p.pressTarget = press ? press->id() : 0;
  p.dragTarget = drag ? drag->id() : 0;
}

void UiSystem::pointerMove(int id, Vec2 position) {
  OutsideCall call(*this, PointerInput::Phase::Move, id, position);
  syncModal();
  Pointer& p = pointer(id);
  if (ModalAlert* m = modal(); m && m->showing()) {
    p.position = position;
    return;
  }
  GameObject* hit = raycast(position);
  PointerEvent e = eventFor(id, p, position);
  e.hovered = hit;
  p.position = position;
  updateHover(p, hit, e);
  if (!p.down || !p.dragTarget) return;
  GameObject* drag = live(p.dragTarget);
  if (!drag) return;
  if (!p.dragging) {
    // A receiver that takes its own presses drags at once (a stick, a slider); a press on
    // something inside a list must move past the threshold first.
    const bool own = p.dragTarget == p.pressTarget;
    if (!own && (position - p.pressPosition).length() < dragThreshold) return;
    if (!own && p.pressTarget) {
      execute<PointerUpHandler>(live(p.pressTarget), [&](PointerUpHandler& h) { h.onPointerUp(e); });
      p.pressTarget = 0;
      p.eligibleForClick = false;
      e.pressed = nullptr;
    }
    p.dragging = true;
    e.dragging = true;
    e.delta = position - p.pressPosition;  // the drag takes the whole way from the press
    execute<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.onBeginDrag(e); });
  }
  execute<DragHandler>(drag, [&](DragHandler& h) { h.onDrag(e); });
}

void UiSystem::pointerUp(int id, Vec2 position) {
  OutsideCall call(*this, PointerInput::Phase::Up, id, position);
  syncModal();
  Pointer& p = pointer(id);
  if (ModalAlert* m = modal(); m && m->showing()) {
    if (p.down) m->pointerUp(id, position, screenSize(), textMetrics());
    p.down = false;
    p.position = position;
    return;
  }
  if (!p.down) return;
  GameObject* hit = raycast(position);
  PointerEvent e = eventFor(id, p, position);
  e.hovered = hit;
  p.position = position;
  GameObject* press = live(p.pressTarget);
  const bool click = p.eligibleForClick && press && handlerFor<PointerClickHandler>(hit) == press;
  GameObject* drag = p.dragging ? live(p.dragTarget) : nullptr;
  const bool wasDragging = p.dragging;
  p.down = false;
  p.pressTarget = p.dragTarget = 0;
  p.dragging = false;
  execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.onPointerUp(e); });
  if (click) execute<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.onPointerClick(e); });
  if (wasDragging) execute<EndDragHandler>(drag, [&](EndDragHandler& h) { h.onEndDrag(e); });
  // A lifted finger leaves the screen; the mouse stays where it is.
  updateHover(p, id == kMousePointer ? raycast(position) : nullptr, e);
}

void UiSystem::scroll(Vec2 position, Vec2 delta) {
  OutsideCall call(*this, PointerInput::Phase::Scroll, 0, position, delta);
  syncModal();
  if (ModalAlert* m = modal(); m && m->showing()) return;
  GameObject* hit = raycast(position);
  PointerEvent e;
  e.position = position;
  e.scrollDelta = delta;
  e.hovered = hit;
  execute<ScrollHandler>(handlerFor<ScrollHandler>(hit), [&](ScrollHandler& h) { h.onScroll(e); });
}

void UiSystem::cancelPointers() {
  OutsideCall call(*this, PointerInput::Phase::Cancel, 0, {});
  std::vector<int> ids;
  for (auto& [id, p] : pointers_) ids.push_back(id);
  for (int id : ids) {
    Pointer& p = pointer(id);
    PointerEvent e = eventFor(id, p, p.position);
    GameObject* press = live(p.pressTarget);
    GameObject* drag = p.dragging ? live(p.dragTarget) : nullptr;
    const bool wasDown = p.down;
    p.down = false;
    p.pressTarget = p.dragTarget = 0;
    p.dragging = false;
    p.eligibleForClick = false;
    if (wasDown) {
      execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.onPointerUp(e); });
      execute<EndDragHandler>(drag, [&](EndDragHandler& h) { h.onEndDrag(e); });
    }
    updateHover(pointer(id), nullptr, e);
  }
}

bool UiSystem::back() {
  OutsideCall call(*this, PointerInput::Phase::Back, 0, {});
  syncModal();
  ModalAlert* m = modal();
  return m && m->back();
}

bool UiSystem::tap(GameObject& target) {
  const Frame f = ui_detail::frameOf(target);
  const float s = ui_detail::canvasScaleOf(target);
  const Vec2 at = f.canvasRect().center() * s;
  const bool modalUp = modal() && modal()->showing();
  const bool hits = !modalUp && target.activeInHierarchy() && isSelfOrBelow(raycast(at), target);
  pointerDown(kScriptPointer, at);
  pointerUp(kScriptPointer, at);
  return hits;
}

// ---------------------------------------------------------------------------------------------
// Frames

void UiSystem::beginFrame(Engine&) {
  // The system's own call: an alert that came up takes the pointers, as it would anyway.
  ++callDepth_;
  syncModal();
  --callDepth_;
}

void UiSystem::render(Engine&) {
  writeDrawKey(nextKey_);
  if (keyValid_ && nextKey_ == key_) return;
  std::swap(key_, nextKey_);
  keyValid_ = true;
  build();
  ++revision_;
}

void UiSystem::sceneUnloaded(Engine&) {
  // The objects the pointers knew are gone: forget them without events.
  for (auto& [id, p] : pointers_) {
    p.pressTarget = p.dragTarget = 0;
    p.dragging = false;
    p.eligibleForClick = false;
    p.hoverChain.clear();
  }
}

const UiDrawList& UiSystem::buildDrawList() {
  writeDrawKey(nextKey_);
  const bool changed = !keyValid_ || nextKey_ != key_;
  std::swap(key_, nextKey_);
  keyValid_ = true;
  build();
  if (changed) ++revision_;
  return drawList_;
}

void UiSystem::writeDrawKey(UiDrawKey& key) {
  key.clear();
  key.vec(screenSize());
  key.pointer(&textMetrics());
  rootCanvases(roots_);
  key.word(roots_.size());
  for (const Canvas* canvas : roots_) {
    key.pointer(canvas);
    key.number(canvas->matchWidthOrHeight);  // with the screen size, its scale
    writeTreeKey(canvas->gameObject(), key, roles_);
  }
  // Only the alert on top is drawn; a different alert object is a different key.
  ModalAlert* m = modal();
  key.pointer(m);
  if (m) m->addDrawInputs(key, engine_.resources());
}

void UiSystem::build() {
  drawList_.items.clear();
  drawList_.screenSize = screenSize();
  UiDrawBuilder out(drawList_, textMetrics());
  rootCanvases(roots_);
  for (Canvas* canvas : roots_) {
    const float s = canvas->scaleFactor();
    out.setCanvasScale(s);
    auto visit = [&](GameObject& node, const Rect& rect, Vec2 scale, const WalkState& st,
                     const std::vector<Graphic*>& gs) {
      if (gs.empty()) return;
      out.setSource(&node);
      out.setAlpha(st.alpha);
      out.setClip(st.clipped, {st.clip.x * s, st.clip.y * s, st.clip.width * s, st.clip.height * s});
      const size_t first = out.size();
      for (Graphic* g : gs) g->emit(out, rect, scale);
      if (scale.x < 0 || scale.y < 0) out.mirror(first, out.toPixels(rect), scale.x < 0, scale.y < 0);
    };
    walk(canvas->gameObject(), ui_detail::rootFrame(canvas), WalkState{}, visit, roles_);
  }
  if (ModalAlert* m = modal(); m && m->showing()) {
    out.setCanvasScale(1);
    out.setAlpha(1);
    out.setClip(false, {});
    out.setSource(nullptr, true);
    m->emit(out, screenSize(), engine_.resources());
  }
}

}  // namespace qv
