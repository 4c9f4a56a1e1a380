#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/ui.h"
#include "platform/ui_draw.h"
#include "platform/ui/tree.h"

namespace qv {

// ---------------------------------------------------------------------------------------------
// Text measuring and wrapping

namespace {
size_t codePoints(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}
}  // namespace

float ApproxTextMetrics::width(std::string_view utf8, int pixelSize, bool bold) const {
  return static_cast<float>(codePoints(utf8)) * static_cast<float>(pixelSize) * (bold ? 0.64f : 0.58f);
}

float ApproxTextMetrics::lineHeight(int pixelSize, bool) const {
  return std::ceil(static_cast<float>(pixelSize) * 1.164f);  // DejaVu Sans: ascent + descent
}

std::vector<std::string> wrapText(std::string_view text, float maxWidth, const TextMetrics& metrics, int pixelSize,
                                  bool bold) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    const std::string_view para =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!(maxWidth > 0)) {
      lines.emplace_back(para);
    } else {
      std::string line;
      size_t pos = 0;
      while (pos <= para.size()) {
        size_t sp = para.find(' ', pos);
        if (sp == std::string_view::npos) sp = para.size();
        const std::string_view word = para.substr(pos, sp - pos);
        pos = sp + 1;
        if (word.empty()) continue;  // runs of spaces
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (line.empty() || metrics.width(candidate, pixelSize, bold) <= maxWidth) {
          line = std::move(candidate);
        } else {
          lines.push_back(std::move(line));
          line = std::string(word);
        }
      }
      lines.push_back(std::move(line));
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// ---------------------------------------------------------------------------------------------
// The draw builder

Rect UiDrawBuilder::toPixels(const Rect& r) const {
  return {r.x * canvasScale_, r.y * canvasScale_, r.width * canvasScale_, r.height * canvasScale_};
}

bool UiDrawBuilder::visible(const Rect& px) const {
  if (px.empty()) return false;
  return !clipped_ || !px.intersect(clip_).empty();
}

void UiDrawBuilder::stamp(UiDrawItem& item) const {
  item.clipped = clipped_;
  item.clip = clip_;
  item.source = source_;
  item.modal = modal_;
}

void UiDrawBuilder::quad(const Rect& canvasRect, std::shared_ptr<const Sprite> sprite, Rect uv, Color color) {
  const Rect px = toPixels(canvasRect);
  color.a *= alpha_;
  if (!(color.a > 0) || !visible(px)) return;
  UiDrawItem item;
  item.kind = UiDrawItem::Kind::Quad;
  item.rect = px;
  item.uv = uv;
  item.sprite = std::move(sprite);
  item.color = color;
  stamp(item);
  list_.items.push_back(std::move(item));
}

void UiDrawBuilder::text(const Rect& px, std::string_view text, int pixelSize, bool bold, TextAnchor alignment,
                         bool wrap, float lineSpacing, Color color, Color outline, float outlinePixels) {
  color.a *= alpha_;
  outline.a *= alpha_;
  if (text.empty() || pixelSize <= 0 || !(color.a > 0)) return;
  const std::vector<std::string> lines = wrapText(text, wrap ? px.width : 0, metrics_, pixelSize, bold);
  const float boxHeight = metrics_.lineHeight(pixelSize, bold);
  const float step = boxHeight * lineSpacing;
  const float total = step * static_cast<float>(lines.size() - 1) + boxHeight;
  const int a = static_cast<int>(alignment);
  const int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower; col 0 left, 1 centre, 2 right
  float top = row == 0 ? px.yMax() : row == 1 ? px.center().y + total * 0.5f : px.y + total;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const float y = top - static_cast<float>(i) * step - boxHeight;
    if (line.empty()) continue;
    const float w = metrics_.width(line, pixelSize, bold);
    const float x = col == 0 ? px.x : col == 1 ? px.center().x - w * 0.5f : px.xMax() - w;
    const Rect box{x, y, w, boxHeight};
    if (!visible(box)) continue;
    UiDrawItem item;
    item.kind = UiDrawItem::Kind::Text;
    item.rect = box;
    item.text = line;
    item.pixelSize = pixelSize;
    item.bold = bold;
    item.color = color;
    item.outlineColor = outline.a > 0 && outlinePixels > 0 ? outline : Color::clear();
    item.outlineWidth = item.outlineColor.a > 0 ? outlinePixels : 0;
    stamp(item);
    list_.items.push_back(std::move(item));
  }
}

void UiDrawBuilder::mirror(size_t from, const Rect& px, bool horizontal, bool vertical) {
  for (size_t i = from; i < list_.items.size(); ++i) {
    UiDrawItem& item = list_.items[i];
    if (item.kind != UiDrawItem::Kind::Quad) continue;
    if (horizontal) {
      item.rect.x = px.x + px.xMax() - item.rect.xMax();
      item.uv = {item.uv.xMax(), item.uv.y, -item.uv.width, item.uv.height};
    }
    if (vertical) {
      item.rect.y = px.y + px.yMax() - item.rect.yMax();
      item.uv = {item.uv.x, item.uv.yMax(), item.uv.width, -item.uv.height};
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Images

namespace ui_detail {

void emitSprite(UiDrawBuilder& out, const Rect& rect, const std::shared_ptr<const Sprite>& sprite, Image::Type type,
                Color color, Vec2 borderScale) {
  if (!sprite || type != Image::Type::Sliced || sprite->border.zero() || !(sprite->size.x > 0) ||
      !(sprite->size.y > 0)) {
    out.quad(rect, sprite, {0, 0, 1, 1}, color);
    return;
  }
  const Insets& b = sprite->border;
  float l = b.left * std::abs(borderScale.x), r = b.right * std::abs(borderScale.x);
  float bo = b.bottom * std::abs(borderScale.y), t = b.top * std::abs(borderScale.y);
  // A rectangle smaller than its corners shrinks them together.
  if (l + r > rect.width && l + r > 0) {
    const float f = rect.width / (l + r);
    l *= f;
    r *= f;
  }
  if (bo + t > rect.height && bo + t > 0) {
    const float f = rect.height / (bo + t);
    bo *= f;
    t *= f;
  }
  const float xs[4] = {rect.x, rect.x + l, rect.xMax() - r, rect.xMax()};
  const float ys[4] = {rect.y, rect.y + bo, rect.yMax() - t, rect.yMax()};
  const float us[4] = {0, b.left / sprite->size.x, 1 - b.right / sprite->size.x, 1};
  const float vs[4] = {1, 1 - b.bottom / sprite->size.y, b.top / sprite->size.y, 0};  // v from the top
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const Rect cell{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
      if (cell.empty()) continue;
      const Rect uv{us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
      out.quad(cell, sprite, uv, color);
    }
}

}  // namespace ui_detail

bool Image::setSprite(std::string_view name) {
  sprite = engine().resources().find<Sprite>(name);
  if (!sprite) logWarning("Sprite " + std::string(name) + " not found");
  return sprite != nullptr;
}

const std::string& Image::spriteName() const {
  static const std::string none;
  return sprite ? sprite->name : none;
}

void Image::emit(UiDrawBuilder& out, const Rect& rect, Vec2 scale) const {
  const Color c = color * tint();
  switch (type) {
    case Type::Simple: {
      Rect r = rect;
      if (preserveAspect && sprite && sprite->size.x > 0 && sprite->size.y > 0 && r.width > 0 && r.height > 0) {
        const float aspect = sprite->size.x / sprite->size.y;
        if (r.width / r.height > aspect) {
          const float w = r.height * aspect;
          r = {r.center().x - w * 0.5f, r.y, w, r.height};
        } else {
          const float h = r.width / aspect;
          r = {r.x, r.center().y - h * 0.5f, r.width, h};
        }
      }
      out.quad(r, sprite, {0, 0, 1, 1}, c);
      return;
    }
    case Type::Sliced:
      ui_detail::emitSprite(out, rect, sprite, type, c, {scale.x * sliceScale, scale.y * sliceScale});
      return;
    case Type::Filled: {
      const float f = clamp01(fillAmount);
      if (!(f > 0)) return;
      Rect r = rect;
      Rect uv{0, 0, 1, 1};
      if (fillMethod == FillMethod::Horizontal) {
        r.width = rect.width * f;
        uv.width = f;
        if (fillOrigin == 1) {
          r.x = rect.xMax() - r.width;
          uv.x = 1 - f;
        }
      } else {
        r.height = rect.height * f;
        uv.height = f;
        if (fillOrigin == 1) {
          r.y = rect.yMax() - r.height;  // from the top: v starts at 0
        } else {
          uv.y = 1 - f;  // from the bottom: the lower part of the picture
        }
      }
      out.quad(r, sprite, uv, c);
      return;
    }
  }
}

void Image::addDrawInputs(UiDrawKey& key) const {
  key.color(color);
  key.color(tint());
  key.sprite(sprite.get());
  key.word(static_cast<std::uint64_t>(type) | static_cast<std::uint64_t>(fillMethod) << 8 |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(fillOrigin)) << 16 |
           std::uint64_t{preserveAspect} << 48);
  key.vec({sliceScale, fillAmount});
}

void Text::emit(UiDrawBuilder& out, const Rect& rect, Vec2 scale) const {
  const float s = out.canvasScale() * std::abs(scale.y);
  const int px = static_cast<int>(std::lround(fontSize * s));
  const Color c = color * tint();
  Color outline = outlineColor;
  outline.a *= c.a;
  out.text(out.toPixels(rect), text, std::max(px, 1), bold, alignment, wrap, lineSpacing, c, outline, outlineWidth * s);
}

void Text::addDrawInputs(UiDrawKey& key) const {
  key.color(color);
  key.color(tint());
  key.text(text);
  key.vec({fontSize, lineSpacing});
  key.word(static_cast<std::uint64_t>(alignment) | std::uint64_t{bold} << 8 | std::uint64_t{wrap} << 9);
  key.color(outlineColor);
  key.number(outlineWidth);
}

}  // namespace qv
