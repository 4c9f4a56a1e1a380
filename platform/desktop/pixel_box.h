// A rectangle of whole pixels of the drawable, as OpenGL counts them (y up): the part of a frame
// that a partial redraw paints again.
#pragma once

#include <algorithm>

namespace qv {

/// The pixels [x0, x1) × [y0, y1).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  /// The smallest box holding both (an empty box adds nothing).
  void add(const PixelBox& o) {
    if (o.empty()) return;
    if (empty()) {
      *this = o;
      return;
    }
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
  }
  /// The overlap of both (empty when they do not meet).
  PixelBox intersect(const PixelBox& o) const {
    PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.empty() ? PixelBox{} : r;
  }
  bool operator==(const PixelBox&) const = default;
};

}  // namespace qv
