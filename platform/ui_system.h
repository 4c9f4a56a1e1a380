// The UI system: routes pointer input to the UI and to the alert, and keeps the draw list up to
// date at the render step.
#pragma once

#include <cstdint>
#include <map>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/alert.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/ui.h"
#include "platform/ui_draw.h"

namespace qv {

/// Routes pointer input to the UI and builds the draw list at the render step.
///
/// Pointer input comes from the desktop (the mouse as pointer 0, fingers after it) or from a
/// script, at any time in step 1. A press goes to the topmost element under the pointer and up
/// to the first object that receives presses (or clicks); a release goes to the same object, and
/// a click follows when the pointer is still over it. A press that moves more than dragThreshold
/// pixels starts a drag of the nearest drag receiver; when that is another object (a list
/// around a button) the press is taken from the button without a click. Enter and exit follow
/// the element under each pointer. While an alert is up it takes all pointers, and presses held
/// when it appears are released without clicks.
///
/// At the render step the draw list is built again only when something it is made of changed:
/// each frame the system writes the key of its inputs (UiDrawKey: the screen, the text
/// metrics, the root canvases, every walked object with its children and the fields of its UI
/// components, the alert) and compares it with the key of the list it holds. Writing the key
/// reads fields and flags only, so changes made by plain writes to public fields are seen too.
///
/// Add it to the engine before the window: the window's 2D pass paints drawList().
class UiSystem : public EngineSystem {
 public:
  static constexpr int kMousePointer = 0;  // keeps hovering when released
  static constexpr int kScriptPointer = 100;

  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  void setScreenSize(int width, int height);
  Vec2 screenSize() const;
  /// The measurer of text wrapping (the desktop's fonts); ApproxTextMetrics until set.
  void setTextMetrics(const TextMetrics* metrics);
  const TextMetrics& textMetrics() const;
  float dragThreshold = 10;  // pixels

  /// A pointer call made from outside (a backend, a script, a tap), as a recording keeps it.
  struct PointerInput {
    enum class Phase { Down, Move, Up, Scroll, Cancel, Back };
    Phase phase = Phase::Down;
    int pointerId = 0;
    Vec2 position, delta;  // delta: a scroll's
  };
  /// Raised before each outside pointer call is handled; calls the system makes to itself
  /// (a press that releases the pointer first, an alert taking the pointers) are not raised.
  Event<const PointerInput&> pointerInput;

  void pointerDown(int pointerId, Vec2 position);
  void pointerMove(int pointerId, Vec2 position);
  void pointerUp(int pointerId, Vec2 position);
  void scroll(Vec2 position, Vec2 delta);
  /// Releases every held pointer without clicks (focus lost, a modal appeared).
  void cancelPointers();
  bool pointerHeld(int pointerId) const;
  /// The back gesture: true when the alert took it.
  bool back();
  /// Presses and releases a script pointer at the centre of the object's rectangle; true when
  /// the object (or something inside it) was the element hit there.
  bool tap(GameObject& target);

  /// The topmost element under a screen point, or none.
  GameObject* raycast(Vec2 screen) const;
  /// The alert shown over the UI, if one is installed (NativeAlert::instance()).
  ModalAlert* modal() const;

  /// The list as of the last render step (or buildDrawList()).
  const UiDrawList& drawList() const { return drawList_; }
  /// Builds the draw list now, whether or not anything changed.
  const UiDrawList& buildDrawList();
  /// Goes up whenever the list is built from inputs that differ from those of the list before;
  /// a painter that saw this revision has nothing new to paint. 0 before the first build.
  std::uint64_t drawListRevision() const { return revision_; }
  /// Makes the next render step build the list: for a change the key cannot see (a text
  /// metrics object that now measures differently).
  void invalidateDrawList() { keyValid_ = false; }

  void beginFrame(Engine& engine) override;
  void render(Engine& engine) override;
  void sceneUnloaded(Engine& engine) override;

 private:
  struct Pointer {
    bool down = false;
    Vec2 position, pressPosition;
    std::vector<std::uint64_t> hoverChain;  // the element under it and its parents
    std::uint64_t pressTarget = 0, dragTarget = 0;
    bool dragging = false, eligibleForClick = false;
  };
  Pointer& pointer(int id);
  void rootCanvases(std::vector<Canvas*>& out) const;
  void writeDrawKey(UiDrawKey& key);
  void build();
  void syncModal();
  GameObject* live(std::uint64_t id) const;
  void updateHover(Pointer& p, GameObject* hit, PointerEvent& e);
  PointerEvent eventFor(int id, const Pointer& p, Vec2 position) const;

  /// Raises pointerInput for an outside call; false inside another call.
  struct OutsideCall {
    OutsideCall(UiSystem& ui, PointerInput::Phase phase, int id, Vec2 position, Vec2 delta = {});
    ~OutsideCall() { --ui.callDepth_; }
    UiSystem& ui;
  };

  Engine& engine_;
  int callDepth_ = 0;
  const TextMetrics* metrics_ = nullptr;
  ApproxTextMetrics approx_;
  std::map<int, Pointer> pointers_;
  UiDrawList drawList_;
  UiDrawKey key_;      // the inputs drawList_ was built from
  UiDrawKey nextKey_;  // this frame's, compared with key_
  bool keyValid_ = false;
  std::uint64_t revision_ = 0;
  std::vector<Canvas*> roots_;  // reused by every walk of the canvases
  /// What each component type is to the walks (kept so that a walk costs no casts).
  mutable std::vector<std::pair<const std::type_info*, std::uint8_t>> roles_;
  bool modalSeen_ = false;
};

}  // namespace qv
