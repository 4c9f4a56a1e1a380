// Paints the UI's draw list with OpenGL after the 3D pass: its own shader, vertex array,
// textures for text lines and a white texture for plain quads. Sprites bring their own
// textures (SpriteTextures).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/desktop/pixel_box.h"
#include "platform/desktop/text_ttf.h"
#include "platform/ui.h"
#include "platform/ui_draw.h"

namespace qv {

class UiPainter {
 public:
  explicit UiPainter(const TtfText& text) : text_(text) {}
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  /// Makes the GL objects; needs a current OpenGL 3.3 core context. False with a reason.
  bool init(std::string& error);
  bool ready() const { return program_ != 0; }

  /// Draws the list over what is in the framebuffer, blended, without depth. The list's
  /// pixels are mapped onto the drawable (they match when the UI's screen is the drawable).
  /// When the scissor test is on, nothing is drawn outside its box (clipped items are cut to
  /// both). GL state that it changes is put back afterwards.
  void paint(const UiDrawList& list, int drawableW, int drawableH);

  /// The pixels that painting `list` would change against the list painted last: the old and
  /// the new bounds of every item that differs from the one in its place, together (empty when
  /// none does). False when that is not known (nothing painted yet, another drawable or screen
  /// size, another number of items): then everything must be painted again.
  bool damage(const UiDrawList& list, int drawableW, int drawableH, PixelBox& out);

  /// Text lines with a texture now (lines unused for a few seconds are dropped).
  size_t cachedTextLines() const { return texts_.size(); }

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  struct Batch {
    std::uint32_t texture;
    int first, count;
    bool clipped;
    int clip[4];
  };
  struct TextLine {
    std::uint32_t texture = 0;
    int width = 0, height = 0;  // of the glyphs
    int pad = 0;                // the outline's margin around them in the texture
    std::int64_t lastUsed = 0;
  };
  /// Text, size, bold; for an outlined line also the outline's width and both colours, which
  /// its texture holds (a plain line is white, tinted when drawn).
  using TextKey = std::tuple<std::string, int, bool, float, std::array<float, 8>>;
  /// Where and with what one item is drawn: a quad in list pixels (none for a line of text
  /// that does not render).
  struct Placement {
    bool drawn = false;
    std::uint32_t texture = 0;
    Rect rect, uv;
    Color color;
  };
  /// An item as painted last, with the texture it was drawn with (a sprite's can be replaced)
  /// and the drawable's pixels it could cover.
  struct Painted {
    UiDrawItem item;
    std::uint32_t texture = 0;
    PixelBox bounds;
  };

  const TextLine* textLine(const UiDrawItem& item);
  /// A quad's texture: its sprite's, the white one for a plain quad, 0 while its sprite's
  /// pixels are being made (drawn as nothing).
  std::uint32_t quadTexture(const UiDrawItem& item) const;
  Placement place(const UiDrawItem& item);
  /// The drawable's pixels a placed item covers, cut to its clip and to the drawable.
  static PixelBox boundsOf(const Placement& p, const UiDrawItem& item, float sx, float sy, int w, int h);
  static std::array<int, 4> clipBox(const UiDrawItem& item, float sx, float sy);
  void addQuad(std::uint32_t texture, const Rect& r, const Rect& uv, Color c, const UiDrawItem& item, float sx,
               float sy);
  void evictTexts();

  const TtfText& text_;
  std::uint32_t program_ = 0, vao_ = 0, vbo_ = 0, white_ = 0;
  int screenUniform_ = -1;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::map<TextKey, TextLine> texts_;
  std::int64_t frame_ = 0;
  std::vector<Painted> painted_;  // the list painted last
  bool paintedValid_ = false;
  Vec2 paintedScreen_;
  int paintedW_ = 0, paintedH_ = 0;
};

}  // namespace qv
