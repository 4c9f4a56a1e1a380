#define GL_GLEXT_PROTOTYPES
#include "platform/desktop/sprites_svg.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/log.h"

namespace qv {

bool rasterizeSvg(std::string_view svg, float scale, RgbaImage& out, std::string& error) {
  GError* err = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), static_cast<gsize>(svg.size()), &err);
  if (!handle) {
    error = err ? err->message : "not an SVG";
    if (err) g_error_free(err);
    return false;
  }
  gdouble w = 0, h = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || !(w > 0) || !(h > 0)) {
    g_object_unref(handle);
    error = "no width and height";
    return false;
  }
  const int pw = std::max(1, static_cast<int>(std::ceil(w * scale - 1e-3)));
  const int ph = std::max(1, static_cast<int>(std::ceil(h * scale - 1e-3)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
  const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &err);
  cairo_destroy(cr);
  g_object_unref(handle);
  if (!ok) {
    error = err ? err->message : "cannot render";
    if (err) g_error_free(err);
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  out.width = pw;
  out.height = ph;
  out.pixels.assign(static_cast<size_t>(pw) * ph * 4, 0);
  for (int y = 0; y < ph; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < pw; ++x) {
      // Cairo's ARGB32: one native-endian word, colour premultiplied by alpha.
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      std::uint8_t* o = &out.pixels[(static_cast<size_t>(y) * pw + x) * 4];
      if (a > 0) {
        o[0] = static_cast<std::uint8_t>(std::min(255u, (r * 255 + a / 2) / a));
        o[1] = static_cast<std::uint8_t>(std::min(255u, (g * 255 + a / 2) / a));
        o[2] = static_cast<std::uint8_t>(std::min(255u, (b * 255 + a / 2) / a));
      }
      o[3] = static_cast<std::uint8_t>(a);
    }
  }
  cairo_surface_destroy(surface);
  return true;
}

bool rasterizeSvgFile(const std::string& path, float scale, RgbaImage& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return rasterizeSvg(text.str(), scale, out, error);
}

void bleedEdges(RgbaImage& image, int passes) {
  const int w = image.width, h = image.height;
  std::vector<bool> filled(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < filled.size(); ++i) filled[i] = image.pixels[i * 4 + 3] != 0;
  for (int pass = 0; pass < passes; ++pass) {
    std::vector<bool> next = filled;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (filled[i]) continue;
        unsigned sum[3] = {0, 0, 0}, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || !filled[static_cast<size_t>(ny) * w + nx]) continue;
            const std::uint8_t* q = image.at(nx, ny);
            sum[0] += q[0];
            sum[1] += q[1];
            sum[2] += q[2];
            ++n;
          }
        if (n == 0) continue;
        for (int c = 0; c < 3; ++c) image.pixels[i * 4 + c] = static_cast<std::uint8_t>(sum[c] / n);
        next[i] = true;
      }
    filled = std::move(next);
  }
}

std::uint32_t uploadTexture(const RgbaImage& image, bool mipmaps) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return tex;
}

int SpriteTextures::load(Resources& resources, const std::string& dir, float rasterScale) {
  sprites_ = addSpriteFiles(resources, dir);
  int loaded = 0;
  for (auto& sprite : sprites_) {
    RgbaImage image;
    std::string error;
    if (!rasterizeSvgFile(sprite->file, rasterScale, image, error)) {
      logWarning("Sprite " + sprite->name + ": " + error);
      continue;
    }
    bleedEdges(image);
    sprite->texture = uploadTexture(image, true);
    sprite->pixelWidth = image.width;
    sprite->pixelHeight = image.height;
    textures_.push_back(sprite->texture);
    ++loaded;
  }
  return loaded;
}

SpriteTextures::~SpriteTextures() {
  for (auto& sprite : sprites_) sprite->texture = 0;
  if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
}

}  // namespace qv
