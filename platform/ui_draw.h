// The UI's draw list: what the UI system builds from the canvases, in screen pixels, for the
// desktop to paint and tests to inspect; graphics add their items through a builder, and write
// what their items depend on into a key, so that the list is built again only when that changed.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/ui.h"

namespace qv {

/// One thing to draw, in screen pixels.
struct UiDrawItem {
  enum class Kind { Quad, Text };
  Kind kind = Kind::Quad;
  Rect rect;            // Quad: the quad; Text: the line's box (left edge, bottom, measured width, line height)
  Rect uv{0, 0, 1, 1};  // the sprite's part: u from the left, v from the top of the picture
  std::shared_ptr<const Sprite> sprite;  // none: a plain quad of `color`
  Color color;
  std::string text;   // Text: one line, UTF-8
  int pixelSize = 0;  // Text: font size in pixels
  bool bold = false;
  Color outlineColor = Color::clear();
  float outlineWidth = 0;  // pixels
  bool clipped = false;
  Rect clip;                         // scissor rectangle when clipped
  Handle<const GameObject> source;   // the element it comes from (none for the alert)
  bool modal = false;                // part of the alert dialog
};

struct UiDrawList {
  Vec2 screenSize;
  std::vector<UiDrawItem> items;
};

/// Collects draw items while the UI is walked; graphics add theirs through it.
class UiDrawBuilder {
 public:
  UiDrawBuilder(UiDrawList& list, const TextMetrics& metrics) : list_(list), metrics_(metrics) {}
  const TextMetrics& metrics() const { return metrics_; }
  /// Pixels per canvas unit of the canvas being drawn.
  float canvasScale() const { return canvasScale_; }
  Rect toPixels(const Rect& canvas) const;
  /// A quad in canvas units (skipped when empty, invisible or outside the clip).
  void quad(const Rect& canvasRect, std::shared_ptr<const Sprite> sprite, Rect uv, Color color);
  /// Lays out a text block in a pixel rectangle (wrapping, alignment) and adds its lines.
  void text(const Rect& pixelRect, std::string_view text, int pixelSize, bool bold, TextAnchor alignment, bool wrap,
            float lineSpacing, Color color, Color outline, float outlinePixels);

  // The walk's state; set by the UI system.
  void setCanvasScale(float s) { canvasScale_ = s; }
  void setAlpha(float a) { alpha_ = a; }
  void setClip(bool clipped, Rect clip) {
    clipped_ = clipped;
    clip_ = clip;
  }
  void setSource(const GameObject* source, bool modal = false) {
    source_ = Handle<const GameObject>(source);
    modal_ = modal;
  }
  /// Mirrors the quads added since item `from` inside a pixel rectangle (a negative scale);
  /// text stays readable.
  void mirror(size_t from, const Rect& px, bool horizontal, bool vertical);
  size_t size() const { return list_.items.size(); }

 private:
  bool visible(const Rect& px) const;
  void stamp(UiDrawItem& item) const;
  UiDrawList& list_;
  const TextMetrics& metrics_;
  float canvasScale_ = 1;
  float alpha_ = 1;
  bool clipped_ = false;
  Rect clip_;
  Handle<const GameObject> source_;
  bool modal_ = false;
};

/// Everything a draw list is built from, written out word by word: the screen, the walked tree
/// (objects, the flags and fields of their UI components, their children), the alert. Two equal
/// keys build equal lists. The words are the values themselves, not a hash of them, so no two
/// different inputs ever look alike; writing one costs no measuring and, once its buffer has
/// grown, no allocation.
class UiDrawKey {
 public:
  void clear() { words_.clear(); }
  size_t size() const { return words_.size(); }
  bool operator==(const UiDrawKey&) const = default;

  void word(std::uint64_t w) { words_.push_back(w); }
  void flag(bool b) { word(b ? 1 : 0); }
  /// An identity: compared, never followed.
  void pointer(const void* p) { word(reinterpret_cast<std::uintptr_t>(p)); }
  void number(float f) { word(std::bit_cast<std::uint32_t>(f)); }
  void vec(Vec2 v) { word(std::uint64_t{std::bit_cast<std::uint32_t>(v.x)} << 32 | std::bit_cast<std::uint32_t>(v.y)); }
  void color(Color c) {
    vec({c.r, c.g});
    vec({c.b, c.a});
  }
  void text(std::string_view s) {
    word(s.size());
    for (size_t i = 0; i < s.size(); i += 8) {
      std::uint64_t w = 0;
      std::memcpy(&w, s.data() + i, std::min<size_t>(8, s.size() - i));
      word(w);
    }
  }
  /// The picture and what drawing reads of it (its natural size and its slices).
  void sprite(const Sprite* s) {
    pointer(s);
    if (!s) return;
    vec(s->size);
    vec({s->border.left, s->border.bottom});
    vec({s->border.right, s->border.top});
  }

 private:
  std::vector<std::uint64_t> words_;
};

}  // namespace qv
