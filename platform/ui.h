// The user interface: canvases at a reference resolution, rectangles anchored in their parents,
// images, texts, buttons, sliders and a recycled list, and the receivers of pointer events. No
// backend here. The draw list is in platform/ui_draw.h, the system that routes pointers and
// builds the draw list in platform/ui_system.h, the modal alert in platform/alert.h.
//
// Coordinates. Canvas units: the reference resolution is 1280×720 and a canvas is scaled to the
// screen by s = exp(lerp(ln(w/1280), ln(h/720), match)) with match 0.5 (the geometric mean of
// the width and height ratios), so a canvas is 1280 units wide on a 16:9 screen, wider on a
// wider one, and a layout anchored to the edges follows them. Screen positions (pointer events,
// the draw list) are pixels with the origin at the bottom-left and y up, like canvas units.
//
// Hierarchy. A UI element is a scene object under a Canvas object, with a RectTransform (an
// object without one takes its parent's rectangle). Draw order is hierarchy order: a parent
// before its children, later siblings on top. The scale of an object's transform (x, y) scales
// its rectangle and everything below it around its pivot (a negative scale mirrors pictures, not
// text); position and rotation of the transform play no part in UI layout.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace qv {

// ---------------------------------------------------------------------------------------------
// Small value types (Color and Rect are in platform/math.h)

/// Distances in from the four edges of a rectangle.
struct Insets {
  float left = 0, bottom = 0, right = 0, top = 0;
  constexpr bool operator==(const Insets&) const = default;
  constexpr bool zero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

/// Listeners of a widget (a button's clicks, a slider's changes), called in the order they were
/// added. A listener removed while the list runs is not called; one added runs from the next call.
template <class... Args>
class Callbacks {
 public:
  using Handler = std::function<void(Args...)>;
  int add(Handler handler) {
    handlers_.push_back({++nextId_, std::move(handler)});
    return nextId_;
  }
  void remove(int id) {
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
  }
  void clear() { handlers_.clear(); }
  size_t size() const { return handlers_.size(); }
  void invoke(Args... args) {
    const auto snapshot = handlers_;
    for (const auto& e : snapshot) {
      bool alive = false;
      for (const auto& h : handlers_) alive = alive || h.id == e.id;
      if (alive && e.fn) e.fn(args...);
    }
  }

 private:
  struct Entry {
    int id;
    Handler fn;
  };
  std::vector<Entry> handlers_;
  int nextId_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Sprites

/// A picture found by name among the engine's resources (resources().find<Sprite>(name)).
///
/// The game's sprites are content/sprites/<name>.svg. Besides the names the game loads ("star-fill",
/// "owned", "sound-on", ...), the roster has "portrait-fighter-<charId>" and "icon-fighter-<charId>"
/// for the player's fighters and "portrait-opponent-<charId>" and "icon-opponent-<charId>" for the
/// opponents; screens are built from "button-primary", "button-secondary", "panel", "plate",
/// "bar-back", "bar-fill" (nine-slice), the round "icon-*" buttons, "menu-background" and the touch
/// controls "joystick-base", "joystick-knob" and "button-punch|kick|defend|jump".
struct Sprite {
  std::string name;
  std::string file;           // the SVG it was made from
  Vec2 size;                  // natural size in canvas units (the SVG's width and height)
  Insets border;              // nine-slice insets in canvas units; zero when it does not slice
  std::uint32_t texture = 0;  // the backend's texture; 0 headless (only its name and size)
  int pixelWidth = 0, pixelHeight = 0;
  bool pixelsPending = false;  // its texture is still being made: drawn as nothing until then
};

/// Registers every `*.svg` of `dir` as a Sprite named after the file (without ".svg"), with its
/// size from the root element's width and height and its slice insets from `data-slice`
/// ("top right bottom left", canvas units). No pixels: the desktop adds textures. Returns the
/// sprites in name order; an unreadable folder gives none and a warning line.
std::vector<std::shared_ptr<Sprite>> addSpriteFiles(Resources& resources, const std::string& dir);

// ---------------------------------------------------------------------------------------------
// Text measuring

/// Widths and line heights of text in whole-pixel font sizes. The desktop measures with its
/// fonts; headless runs use ApproxTextMetrics, so that wrapping is deterministic everywhere.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  /// Advance width in pixels of a UTF-8 line.
  virtual float width(std::string_view utf8, int pixelSize, bool bold) const = 0;
  /// Distance in pixels between the baselines of two lines.
  virtual float lineHeight(int pixelSize, bool bold) const = 0;
};

/// A fixed advance per code point, close to DejaVu Sans on average text.
class ApproxTextMetrics : public TextMetrics {
 public:
  float width(std::string_view utf8, int pixelSize, bool bold) const override;
  float lineHeight(int pixelSize, bool bold) const override;
};

/// Splits text into lines no wider than maxWidth pixels, at spaces and at '\n'; a word longer
/// than the width stays whole on its own line.
std::vector<std::string> wrapText(std::string_view text, float maxWidth, const TextMetrics& metrics, int pixelSize,
                                  bool bold);

// ---------------------------------------------------------------------------------------------
// Pointer events

/// A pointer: the mouse (pointer 0 on the desktop), a finger, or a script's tap.
struct PointerEvent {
  int pointerId = 0;
  Vec2 position;                  // screen pixels, origin bottom-left, y up
  Vec2 delta;                     // movement since this pointer's previous event
  Vec2 pressPosition;             // where it went down
  Vec2 scrollDelta;               // wheel steps, +y away from the user
  GameObject* pressed = nullptr;  // the object that took the press, if any
  GameObject* hovered = nullptr;  // the topmost element under the pointer
  bool dragging = false;
};

// Receivers implement these next to Component. An event goes to the topmost element under the
// pointer and from there up its parents to the first object with a receiver of that event;
// every enabled receiver of that object gets it.
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void onPointerDown(PointerEvent& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void onPointerUp(PointerEvent& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void onPointerClick(PointerEvent& e) = 0;
};
class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void onPointerEnter(PointerEvent& e) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void onPointerExit(PointerEvent& e) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void onBeginDrag(PointerEvent& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void onDrag(PointerEvent& e) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void onEndDrag(PointerEvent& e) = 0;
};
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void onScroll(PointerEvent& e) = 0;
};

// ---------------------------------------------------------------------------------------------
// Layout

/// The root of a UI tree: its rectangle is the whole screen in canvas units.
///
/// A disabled canvas draws nothing and takes no pointer events, its object staying active (the
/// battle's on-screen controls layer is switched this way). A canvas below another canvas only
/// switches its subtree; its rectangle comes from its RectTransform as usual.
class Canvas : public Component {
 public:
  static constexpr Vec2 kReferenceResolution{1280, 720};
  /// 0 scales with the width, 1 with the height, 0.5 with their geometric mean.
  float matchWidthOrHeight = 0.5f;
  /// Root canvases draw in ascending order (ties: creation order); the highest is hit first.
  int sortOrder = 0;

  Canvas();
  ~Canvas() override;
  /// Pixels per canvas unit on a screen of this size.
  static float scaleFor(Vec2 screen, float match, Vec2 reference = kReferenceResolution);
  float scaleFactor() const;
  /// The canvas size in canvas units on the current screen.
  Vec2 size() const;
  /// No canvas above it.
  bool isRoot() const;
  std::uint64_t sequence() const { return sequence_; }

  /// Enabled canvases of every engine, in the order they were enabled.
  static const std::vector<Canvas*>& enabledCanvases();

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  std::uint64_t sequence_;
};

/// The screen the UI is shown on, in pixels: set by the UI system, read by canvases.
struct UiScreen {
  Vec2 size = Canvas::kReferenceResolution;
};

/// A rectangle placed in its parent's rectangle.
///
/// The anchors are fractions of the parent's rectangle; the rectangle's size is the anchors'
/// span plus sizeDelta, and its pivot (a fraction of its own size) sits at anchoredPosition
/// from the point of the anchors' span that lies at the pivot's fraction. Equal anchors keep a
/// fixed size at a point of the parent; spread anchors stretch with it.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};

  /// The rectangle in the parent's space, from the parent's rectangle.
  Rect layout(const Rect& parentRect) const;
  /// Distance of the bottom-left corner from the anchorMin point and of the top-right corner
  /// from the anchorMax point (sizeDelta and anchoredPosition are changed to match).
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void setOffsets(Vec2 offsetMin, Vec2 offsetMax);
  /// Anchors at the parent's corners, edges inset by `inset`.
  void stretch(Insets inset = {});
  /// Anchors and pivot at one fraction of the parent, with a fixed size at an offset.
  void place(Vec2 anchor, Vec2 size, Vec2 position = {}, std::optional<Vec2> pivotAt = {});

  /// The rectangle in its own units (before its own and its parents' scales).
  Rect localRect() const;
  /// The rectangle in canvas units of its root canvas (parents' scales applied).
  Rect canvasRect() const;
  /// The rectangle in screen pixels.
  Rect screenRect() const;
  /// A screen point in this rectangle's own units, relative to its pivot; false when a zero
  /// scale on the way makes the conversion impossible.
  bool screenToLocal(Vec2 screen, Vec2& local) const;
};

/// Clips the drawing and the pointer hits of everything below it to its rectangle.
class RectMask : public Component {};

/// Fades, locks or lets pointers through a whole subtree.
class CanvasGroup : public Component {
 public:
  float alpha = 1;             // multiplies the alpha of everything below
  bool interactable = true;    // false: buttons and sliders below do not react
  bool blocksRaycasts = true;  // false: pointers pass through everything below
};

// ---------------------------------------------------------------------------------------------
// Graphics

class UiDrawBuilder;
class UiDrawKey;

/// Something drawn in a rectangle. Pointer hits: an enabled graphic with raycastTarget on an
/// active object is hit inside its rectangle (whatever its alpha: a transparent image is an
/// invisible hit area); a disabled one, or one with raycastTarget off, lets the pointer through.
class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;

  /// The state colour of a button or slider that uses this graphic, multiplied into `color`.
  Color tint() const { return tint_; }
  void setTint(Color tint) { tint_ = tint; }

  /// Adds the draw items for this rectangle (canvas units; `scale` is the parents' scale).
  virtual void emit(UiDrawBuilder& out, const Rect& rect, Vec2 scale) const = 0;
  /// Writes every field that emit reads (the rectangle and scale aside) into the key; the UI
  /// builds its draw list again only when some key word changed, so a field left out here
  /// would leave a change undrawn.
  virtual void addDrawInputs(UiDrawKey& key) const = 0;

 private:
  Color tint_;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical };

  /// None draws a plain rectangle of `color`.
  std::shared_ptr<const Sprite> sprite;
  Type type = Type::Simple;
  /// Simple: fits the sprite's proportions inside the rectangle, centred.
  bool preserveAspect = false;
  /// Sliced: the sprite's corners keep their size (times sliceScale), its edges and middle stretch.
  float sliceScale = 1;
  /// Filled: the part of the image shown, from the origin side (0 left or bottom, 1 right or top).
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1;

  /// Finds the sprite by name; a missing name leaves no sprite and writes a warning line.
  bool setSprite(std::string_view name);
  /// The sprite's name, or "" for none.
  const std::string& spriteName() const;

  void emit(UiDrawBuilder& out, const Rect& rect, Vec2 scale) const override;
  void addDrawInputs(UiDrawKey& key) const override;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

/// A label: DejaVu Sans, or Sans Bold. Not a pointer target unless asked (labels sit on the
/// buttons that take the taps).
class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 28;  // canvas units
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;  // break lines at the rectangle's width
  float lineSpacing = 1;
  Color outlineColor = Color::clear();  // drawn around the glyphs when its alpha is above 0
  float outlineWidth = 2;               // canvas units

  Text() { raycastTarget = false; }
  void emit(UiDrawBuilder& out, const Rect& rect, Vec2 scale) const override;
  void addDrawInputs(UiDrawKey& key) const override;
};

// ---------------------------------------------------------------------------------------------
// Buttons and sliders

/// A control with pointer states shown as a tint of its target graphic.
///
/// A control that is not interactable (its own flag, or a CanvasGroup above) still catches the
/// pointer with its graphic, so nothing under it reacts, but it does not react itself.
class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
 public:
  struct Colors {
    Color normal = Color::white();
    Color highlighted = Color(0.96f, 0.96f, 0.96f, 1);
    Color pressed = Color(0.78f, 0.78f, 0.78f, 1);
    Color disabled = Color(0.78f, 0.78f, 0.78f, 0.5f);
  };
  enum class Transition { None, ColorTint };

  bool interactable = true;
  /// The graphic tinted by the state; the object's own graphic when not set.
  Graphic* targetGraphic = nullptr;
  Transition transition = Transition::ColorTint;
  Colors colors;

  bool isInteractable() const;
  bool isPressed() const { return pressedBy_ > 0; }
  bool isHovered() const { return hoveredBy_ > 0; }

  void onPointerDown(PointerEvent& e) override;
  void onPointerUp(PointerEvent& e) override;
  void onPointerEnter(PointerEvent& e) override;
  void onPointerExit(PointerEvent& e) override;

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void lateUpdate() override { applyTint(); }
  void applyTint();

 private:
  int pressedBy_ = 0;
  int hoveredBy_ = 0;
};

/// Calls onClick when a pointer goes down and up on it (not when the press became a drag of a
/// list around it).
class Button : public Selectable, public PointerClickHandler {
 public:
  Callbacks<> onClick;
  /// Runs the click listeners as a tap would (nothing when not interactable).
  void click();
  void onPointerClick(PointerEvent& e) override;
};

/// A value between minValue and maxValue shown by a fill rectangle and a handle; pointers set it
/// when it is interactable.
class Slider : public Selectable, public DragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  RectTransform* fillRect = nullptr;    // anchored from the start edge to the value
  RectTransform* handleRect = nullptr;  // anchored at the value
  Direction direction = Direction::LeftToRight;
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  Callbacks<float> onValueChanged;

  float value() const { return value_; }
  /// Clamps (and rounds for whole numbers); listeners hear a change.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;

  void onPointerDown(PointerEvent& e) override;
  void onDrag(PointerEvent& e) override;

 protected:
  void awake() override;

 private:
  void set(float v, bool notify);
  void updateVisuals();
  void setFromPointer(const PointerEvent& e);
  float value_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The recycled list

/// The row side of a RecycledList: told which row it now shows.
class ListItem {
 public:
  virtual ~ListItem() = default;
  virtual void onUpdateItem(int index) = 0;
};

/// A vertical scrolling list of totalItemCount rows that builds only the rows in view, from one
/// row template, and reuses them as the list scrolls.
///
/// Its own rectangle is the viewport; rows (children of its "Content" child) span its width,
/// rowHeight tall, rowSpacing apart, row 0 at the top. When a row comes into view the list
/// calls onUpdateItem(index) on every ListItem of the row object and then onRowBound; rows that
/// stay in view are not bound again until refresh. Pointers drag it (a press that turns into a
/// drag is taken from the row's button) and the wheel scrolls it. Changes made while the list
/// is inactive apply when it becomes active.
class RecycledList : public Component,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler,
                     public ScrollHandler {
 public:
  /// The engine template of a row; rowBuilder, when set, is used instead.
  std::string rowTemplate;
  std::function<GameObject&(Engine&)> rowBuilder;
  float rowHeight = 100;
  float rowSpacing = 0;
  float paddingTop = 0, paddingBottom = 0;
  float wheelStep = 60;  // canvas units per wheel step
  Callbacks<GameObject&, int> onRowBound;

  int totalItemCount() const { return count_; }
  /// Sets the number of rows, keeps the scroll position where it still fits, and binds every
  /// row in view again.
  void setTotalItemCount(int count);
  /// Scrolls so that this row is at the top and binds the rows in view again.
  void refill(int firstRow = 0);
  /// Binds the rows in view again (their data changed).
  void refresh();

  /// Canvas units scrolled down from the top, 0 … maxScroll().
  float scrollPosition() const { return scroll_; }
  void setScrollPosition(float position);
  float maxScroll() const;

  /// The rows that are in view, first and one past the last (equal when none).
  std::pair<int, int> visibleRange() const;
  /// The row object showing this index, or none when it is out of view.
  GameObject* rowObject(int index) const;
  /// Every row object made so far (in view or parked).
  std::vector<GameObject*> rowObjects() const;
  Transform& content();

  void onBeginDrag(PointerEvent& e) override;
  void onDrag(PointerEvent& e) override;
  void onEndDrag(PointerEvent&) override {}
  void onScroll(PointerEvent& e) override;

 protected:
  void awake() override;
  void onEnable() override;
  void lateUpdate() override;

 private:
  struct Row {
    GameObject* object = nullptr;
    RectTransform* rect = nullptr;
    std::vector<ListItem*> items;
    int index = -1;
  };
  float viewportHeight() const;
  float contentHeight() const;
  void update(bool rebindAll);
  Row* makeRow();
  void bind(Row& row, int index);
  void placeRow(Row& row) const;

  GameObject* content_ = nullptr;
  std::vector<Row> rows_;
  int count_ = 0;
  float scroll_ = 0;
  float lastViewport_ = -1;
  bool pending_ = false;  // a change waits for the list to become active
  bool pendingRebind_ = false;
  bool updating_ = false;
};

}  // namespace qv
