#define GL_GLEXT_PROTOTYPES
#include "platform/desktop/ui_painter.h"
#include "platform/desktop/gl_program.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace qv {

namespace {

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

constexpr std::int64_t kTextLifetimeFrames = 300;

/// The eight directions an outline is laid around a line of text, `width` pixels out.
std::array<Vec2, 8> outlineOffsets(float width) {
  const float w = width, d = width * 0.7071f;
  return {Vec2{w, 0}, {-w, 0}, {0, w}, {0, -w}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
}

/// An outlined line in one picture, as eight copies of the glyphs in the outline's colour
/// shifted around them and the glyphs on top would paint it with alpha blending: each copy
/// covers its own rectangle and is sampled there as the blender's linear filter samples a
/// clamped texture. One quad then draws what nine did (pixels are what a software rasteriser
/// pays for). `glyphs` is white with the coverage in alpha; the result has straight alpha.
RgbaImage outlinedText(const RgbaImage& glyphs, float width, Color text, Color outline, int& pad) {
  pad = static_cast<int>(std::ceil(width)) + 1;
  const int gw = glyphs.width, gh = glyphs.height;
  RgbaImage out;
  out.width = gw + 2 * pad;
  out.height = gh + 2 * pad;
  out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  auto alpha = [&](int x, int y) {
    x = std::clamp(x, 0, gw - 1);
    y = std::clamp(y, 0, gh - 1);
    return glyphs.at(x, y)[3] / 255.0f;
  };
  // Linear filtering at a point of the glyphs' texel space (texel centres at i + 0.5).
  auto sample = [&](float u, float v) {
    const float fx = u - 0.5f, fy = v - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    const float top = alpha(x0, y0) * (1 - tx) + alpha(x0 + 1, y0) * tx;
    const float bottom = alpha(x0, y0 + 1) * (1 - tx) + alpha(x0 + 1, y0 + 1) * tx;
    return top * (1 - ty) + bottom * ty;
  };
  const auto offsets = outlineOffsets(width);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // The pixel's centre relative to the glyphs' top left corner. The directions are
      // symmetric, so rows running down instead of up change nothing.
      const float px = static_cast<float>(x - pad) + 0.5f, py = static_cast<float>(y - pad) + 0.5f;
      float clear = 1;  // what the outline's copies leave of the background
      for (Vec2 o : offsets) {
        const float u = px - o.x, v = py - o.y;
        if (u < 0 || v < 0 || u >= static_cast<float>(gw) || v >= static_cast<float>(gh)) continue;
        clear *= 1 - outline.a * sample(u, v);
      }
      const float outlineA = 1 - clear;
      const bool inside = px >= 0 && py >= 0 && px < static_cast<float>(gw) && py < static_cast<float>(gh);
      const float textA = inside ? text.a * alpha(x - pad, y - pad) : 0;
      const float a = textA + outlineA * (1 - textA);
      if (a <= 0) continue;
      std::uint8_t* o = &out.pixels[(static_cast<size_t>(y) * out.width + x) * 4];
      const float rgb[3] = {(text.r * textA + outline.r * outlineA * (1 - textA)) / a,
                            (text.g * textA + outline.g * outlineA * (1 - textA)) / a,
                            (text.b * textA + outline.b * outlineA * (1 - textA)) / a};
      for (int k = 0; k < 3; ++k) o[k] = static_cast<std::uint8_t>(std::lround(std::clamp(rgb[k], 0.0f, 1.0f) * 255));
      o[3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }
  return out;
}

bool outlined(const UiDrawItem& item) { return item.outlineWidth > 0 && item.outlineColor.a > 0; }

/// Restores the GL state that painting changes.
struct SavedState {
  GLint program = 0, vao = 0, buffer = 0, texture = 0, activeTexture = 0;
  GLint viewport[4] = {};
  GLint blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
  GLint scissorBox[4] = {};
  GLboolean blend = 0, depth = 0, cull = 0, scissor = 0;
  GLboolean depthMask = 1;
  SavedState() {
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    blend = glIsEnabled(GL_BLEND);
    depth = glIsEnabled(GL_DEPTH_TEST);
    cull = glIsEnabled(GL_CULL_FACE);
    scissor = glIsEnabled(GL_SCISSOR_TEST);
  }
  ~SavedState() {
    auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    set(GL_BLEND, blend);
    set(GL_DEPTH_TEST, depth);
    set(GL_CULL_FACE, cull);
    set(GL_SCISSOR_TEST, scissor);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    glDepthMask(depthMask);
    glBlendFuncSeparate(blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(activeTexture);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBindVertexArray(vao);
    glUseProgram(program);
  }
};

/// Whether two items paint the same pixels (their source and the alert flag do not paint).
bool samePaint(const UiDrawItem& a, const UiDrawItem& b) {
  return a.kind == b.kind && a.rect == b.rect && a.uv == b.uv && a.sprite == b.sprite && a.color == b.color &&
         a.text == b.text && a.pixelSize == b.pixelSize && a.bold == b.bold && a.outlineColor == b.outlineColor &&
         a.outlineWidth == b.outlineWidth && a.clipped == b.clipped && (!a.clipped || a.clip == b.clip);
}

}  // namespace

bool UiPainter::init(std::string& error) {
  GLuint program = buildGlProgram(kVertexShader, kFragmentShader, "UI shader", error);
  if (!program) return false;
  program_ = program;
  screenUniform_ = glGetUniformLocation(program_, "uScreen");
  GLint saved = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &saved);
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);
  glUseProgram(static_cast<GLuint>(saved));

  GLint savedVao = 0, savedBuffer = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &savedVao);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &savedBuffer);
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
  glBindVertexArray(static_cast<GLuint>(savedVao));
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(savedBuffer));
  vao_ = vao;
  vbo_ = vbo;

  RgbaImage white;
  white.width = white.height = 1;
  white.pixels = {255, 255, 255, 255};
  white_ = uploadTexture(white, false);
  return true;
}

UiPainter::~UiPainter() {
  if (!program_) return;
  for (auto& [key, line] : texts_) glDeleteTextures(1, &line.texture);
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

const UiPainter::TextLine* UiPainter::textLine(const UiDrawItem& item) {
  const bool withOutline = outlined(item);
  const Color c = item.color, o = item.outlineColor;
  TextKey key{item.text, item.pixelSize, item.bold, withOutline ? item.outlineWidth : 0.0f,
              withOutline ? std::array<float, 8>{c.r, c.g, c.b, c.a, o.r, o.g, o.b, o.a} : std::array<float, 8>{}};
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    RgbaImage pixels;
    TextLine line;
    if (text_.render(item.text, item.pixelSize, item.bold, pixels)) {
      line.width = pixels.width;
      line.height = pixels.height;
      if (withOutline) pixels = outlinedText(pixels, item.outlineWidth, c, o, line.pad);
      line.texture = uploadTexture(pixels, false);
    }
    it = texts_.emplace(std::move(key), line).first;
  }
  it->second.lastUsed = frame_;
  return it->second.texture ? &it->second : nullptr;
}

std::array<int, 4> UiPainter::clipBox(const UiDrawItem& item, float sx, float sy) {
  std::array<int, 4> clip{0, 0, 0, 0};
  if (!item.clipped) return clip;
  clip[0] = static_cast<int>(std::floor(item.clip.x * sx));
  clip[1] = static_cast<int>(std::floor(item.clip.y * sy));
  clip[2] = static_cast<int>(std::ceil(item.clip.xMax() * sx)) - clip[0];
  clip[3] = static_cast<int>(std::ceil(item.clip.yMax() * sy)) - clip[1];
  return clip;
}

void UiPainter::addQuad(std::uint32_t texture, const Rect& r, const Rect& uv, Color c, const UiDrawItem& item, float sx,
                        float sy) {
  const std::array<int, 4> clip = clipBox(item, sx, sy);
  const bool sameClip = !batches_.empty() && batches_.back().clipped == item.clipped &&
                        (!item.clipped || std::equal(clip.begin(), clip.end(), batches_.back().clip));
  if (batches_.empty() || batches_.back().texture != texture || !sameClip) {
    Batch b{texture, static_cast<int>(vertices_.size()), 0, item.clipped, {clip[0], clip[1], clip[2], clip[3]}};
    batches_.push_back(b);
  }
  const float x0 = r.x * sx, y0 = r.y * sy, x1 = r.xMax() * sx, y1 = r.yMax() * sy;
  // v grows downwards in the picture: the top edge of the quad samples uv.y.
  const float u0 = uv.x, u1 = uv.xMax(), vTop = uv.y, vBottom = uv.yMax();
  const Vertex quad[6] = {
      {x0, y0, u0, vBottom, c.r, c.g, c.b, c.a}, {x1, y0, u1, vBottom, c.r, c.g, c.b, c.a},
      {x1, y1, u1, vTop, c.r, c.g, c.b, c.a},    {x0, y0, u0, vBottom, c.r, c.g, c.b, c.a},
      {x1, y1, u1, vTop, c.r, c.g, c.b, c.a},    {x0, y1, u0, vTop, c.r, c.g, c.b, c.a},
  };
  vertices_.insert(vertices_.end(), quad, quad + 6);
  batches_.back().count += 6;
}

std::uint32_t UiPainter::quadTexture(const UiDrawItem& item) const {
  if (item.sprite && item.sprite->pixelsPending) return 0;
  return item.sprite && item.sprite->texture ? item.sprite->texture : white_;
}

UiPainter::Placement UiPainter::place(const UiDrawItem& item) {
  Placement p;
  if (item.kind == UiDrawItem::Kind::Quad) {
    // A sprite still being made leaves its place empty rather than flash a plain box.
    p.texture = quadTexture(item);
    if (!p.texture) return p;
    p.drawn = true;
    p.rect = item.rect;
    p.uv = item.uv;
    p.color = item.color;
    return p;
  }
  const TextLine* line = textLine(item);
  if (!line) return p;
  // Whole pixels keep the glyphs sharp; the texture's top sits at the top of the line box.
  const float left = std::round(item.rect.x), top = std::round(item.rect.yMax());
  const Rect box{left, top - static_cast<float>(line->height), static_cast<float>(line->width),
                 static_cast<float>(line->height)};
  p.drawn = true;
  p.texture = line->texture;
  p.uv = {0, 0, 1, 1};
  if (outlined(item)) {
    // Its colours are in its texture.
    const float pad = static_cast<float>(line->pad);
    p.rect = {box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad};
    p.color = Color{1, 1, 1, 1};
  } else {
    p.rect = box;
    p.color = item.color;
  }
  return p;
}

PixelBox UiPainter::boundsOf(const Placement& p, const UiDrawItem& item, float sx, float sy, int w, int h) {
  if (!p.drawn) return {};
  const PixelBox drawable{0, 0, w, h};
  const float xa = p.rect.x * sx, xb = p.rect.xMax() * sx, ya = p.rect.y * sy, yb = p.rect.yMax() * sy;
  // Where a corner is not a number the rasteriser could cover anything.
  if (!std::isfinite(xa) || !std::isfinite(xb) || !std::isfinite(ya) || !std::isfinite(yb)) return drawable;
  auto lower = [](float v) { return static_cast<int>(std::floor(std::clamp(v, -1e8f, 1e8f))); };
  auto upper = [](float v) { return static_cast<int>(std::ceil(std::clamp(v, -1e8f, 1e8f))); };
  // A pixel is covered when its centre is inside the quad: never outside these whole pixels.
  PixelBox b = PixelBox{lower(std::min(xa, xb)), lower(std::min(ya, yb)), upper(std::max(xa, xb)),
                        upper(std::max(ya, yb))}
                   .intersect(drawable);
  if (item.clipped) {
    if (!std::isfinite(item.clip.x * sx) || !std::isfinite(item.clip.xMax() * sx) ||
        !std::isfinite(item.clip.y * sy) || !std::isfinite(item.clip.yMax() * sy))
      return b;
    const std::array<int, 4> c = clipBox(item, sx, sy);
    b = b.intersect({c[0], c[1], c[0] + std::max(0, c[2]), c[1] + std::max(0, c[3])});
  }
  return b;
}

bool UiPainter::damage(const UiDrawList& list, int drawableW, int drawableH, PixelBox& out) {
  out = {};
  if (!program_ || !paintedValid_ || drawableW != paintedW_ || drawableH != paintedH_ ||
      !(list.screenSize == paintedScreen_) || list.items.size() != painted_.size())
    return false;
  const float sx = list.screenSize.x > 0 ? static_cast<float>(drawableW) / list.screenSize.x : 1;
  const float sy = list.screenSize.y > 0 ? static_cast<float>(drawableH) / list.screenSize.y : 1;
  for (size_t i = 0; i < list.items.size(); ++i) {
    const UiDrawItem& now = list.items[i];
    const Painted& was = painted_[i];
    // Equal text draws the same picture, whatever texture holds it now; a quad's sprite may
    // have been given another texture since.
    if (samePaint(was.item, now)) {
      if (now.kind == UiDrawItem::Kind::Text) continue;
      if (quadTexture(now) == was.texture) continue;
    }
    out.add(was.bounds);
    out.add(boundsOf(place(now), now, sx, sy, drawableW, drawableH));
  }
  return true;
}

void UiPainter::paint(const UiDrawList& list, int drawableW, int drawableH) {
  paintedValid_ = false;
  if (!program_ || drawableW <= 0 || drawableH <= 0) return;
  ++frame_;
  vertices_.clear();
  batches_.clear();
  const float sx = list.screenSize.x > 0 ? static_cast<float>(drawableW) / list.screenSize.x : 1;
  const float sy = list.screenSize.y > 0 ? static_cast<float>(drawableH) / list.screenSize.y : 1;
  painted_.resize(list.items.size());
  for (size_t i = 0; i < list.items.size(); ++i) {
    const UiDrawItem& item = list.items[i];
    const Placement p = place(item);
    painted_[i].item = item;
    painted_[i].texture = p.texture;
    painted_[i].bounds = boundsOf(p, item, sx, sy, drawableW, drawableH);
    if (p.drawn) addQuad(p.texture, p.rect, p.uv, p.color, item, sx, sy);
  }
  paintedValid_ = true;
  paintedScreen_ = list.screenSize;
  paintedW_ = drawableW;
  paintedH_ = drawableH;

  if (!vertices_.empty()) {
    SavedState saved;
    glViewport(0, 0, drawableW, drawableH);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screenUniform_, static_cast<float>(drawableW), static_cast<float>(drawableH));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    // The caller's scissor box bounds everything, clipped items included.
    const bool outer = saved.scissor;
    const PixelBox outerBox{saved.scissorBox[0], saved.scissorBox[1], saved.scissorBox[0] + saved.scissorBox[2],
                            saved.scissorBox[1] + saved.scissorBox[3]};
    for (const Batch& b : batches_) {
      if (b.clipped && outer) {
        const PixelBox c = PixelBox{b.clip[0], b.clip[1], b.clip[0] + std::max(0, b.clip[2]),
                                    b.clip[1] + std::max(0, b.clip[3])}
                               .intersect(outerBox);
        glEnable(GL_SCISSOR_TEST);
        glScissor(c.x0, c.y0, c.width(), c.height());
      } else if (b.clipped) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(b.clip[0], b.clip[1], std::max(0, b.clip[2]), std::max(0, b.clip[3]));
      } else if (outer) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(outerBox.x0, outerBox.y0, outerBox.width(), outerBox.height());
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      glBindTexture(GL_TEXTURE_2D, b.texture);
      glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
  }
  evictTexts();
}

void UiPainter::evictTexts() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.lastUsed > kTextLifetimeFrames) {
      if (it->second.texture) glDeleteTextures(1, &it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace qv
