#define GL_GLEXT_PROTOTYPES
#include "platform/desktop/sprites_svg.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/log.h"
#include "platform/ui_draw.h"

namespace qv {

namespace {

// librsvg and cairo keep state of their own (glib's slice allocator, font caches) whose thread
// safety is not promised for all versions, and a thread checker cannot see their own locks. One
// SVG is rasterised at a time; reading the cache, bleeding edges and mipmaps run side by side.
std::mutex& rasterMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

bool rasterizeSvg(std::string_view svg, float scale, RgbaImage& out, std::string& error) {
  std::lock_guard lock(rasterMutex());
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

namespace {

// The cache's key covers everything the pixels depend on: the SVG text, the scale, librsvg's
// version and the steps after it. Bump the version when those steps change.
constexpr std::string_view kPixelsVersion = "sprite-pixels/1";

std::uint64_t spriteKey(const std::string& svg, float scale) {
  std::ostringstream recipe;
  recipe << kPixelsVersion << '/' << scale << '/' << LIBRSVG_MAJOR_VERSION << '.' << LIBRSVG_MINOR_VERSION << '.'
         << LIBRSVG_MICRO_VERSION << '/';
  return contentHash(svg, contentHash(recipe.str()));
}

// Payload: width and height (32 bits each), then the RGBA bytes.
std::vector<std::uint8_t> encode(const RgbaImage& image) {
  std::vector<std::uint8_t> out(8 + image.pixels.size());
  const std::uint32_t size[2] = {static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height)};
  std::memcpy(out.data(), size, 8);
  std::memcpy(out.data() + 8, image.pixels.data(), image.pixels.size());
  return out;
}

bool decode(const std::vector<std::uint8_t>& payload, RgbaImage& image) {
  if (payload.size() < 8) return false;
  std::uint32_t size[2];
  std::memcpy(size, payload.data(), 8);
  if (size[0] == 0 || size[1] == 0 || size[0] > 16384 || size[1] > 16384) return false;
  if (payload.size() != 8 + static_cast<size_t>(size[0]) * size[1] * 4) return false;
  image.width = static_cast<int>(size[0]);
  image.height = static_cast<int>(size[1]);
  image.pixels.assign(payload.begin() + 8, payload.end());
  return true;
}

bool readFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

bool makeBaseLevel(const std::string& name, const std::string& svgPath, float scale, const ContentCache& cache,
                   SpritePixels& out, std::string& error) {
  std::string svg;
  if (!readFile(svgPath, svg)) {
    error = "cannot read " + svgPath;
    return false;
  }
  const std::uint64_t key = spriteKey(svg, scale);
  std::vector<std::uint8_t> payload;
  std::string problem;
  switch (cache.load("sprites", name, key, payload, problem)) {
    case ContentCache::Found::Hit:
      if (decode(payload, out.image)) {
        out.fromCache = true;
        return true;
      }
      problem = "its picture has an impossible size";
      [[fallthrough]];
    case ContentCache::Found::Damaged:
      out.notes.push_back("Cache: " + cache.pathOf("sprites", name, key) + " is damaged (" + problem +
                          "); making it again");
      break;
    case ContentCache::Found::Miss:
      break;
  }
  if (!rasterizeSvg(svg, scale, out.image, error)) return false;
  bleedEdges(out.image);
  if (cache.enabled() && !cache.store("sprites", name, key, encode(out.image), problem))
    out.notes.push_back("Cache: " + problem);
  return true;
}

}  // namespace

bool makeSpritePixels(const std::string& name, const std::string& svgPath, float scale, const ContentCache& cache,
                      SpritePixels& out, std::string& error) {
  if (!makeBaseLevel(name, svgPath, scale, cache, out, error)) return false;
  out.mips = mipChain(out.image);
  return true;
}

std::vector<RgbaImage> mipChain(const RgbaImage& base) {
  std::vector<RgbaImage> levels;
  const RgbaImage* src = &base;
  while (src->width > 1 || src->height > 1) {
    RgbaImage dst;
    dst.width = std::max(1, src->width / 2);
    dst.height = std::max(1, src->height / 2);
    dst.pixels.resize(static_cast<size_t>(dst.width) * dst.height * 4);
    for (int y = 0; y < dst.height; ++y)
      for (int x = 0; x < dst.width; ++x) {
        const int x0 = std::min(2 * x, src->width - 1), x1 = std::min(2 * x + 1, src->width - 1);
        const int y0 = std::min(2 * y, src->height - 1), y1 = std::min(2 * y + 1, src->height - 1);
        const std::uint8_t *a = src->at(x0, y0), *b = src->at(x1, y0), *c = src->at(x0, y1), *d = src->at(x1, y1);
        std::uint8_t* o = &dst.pixels[(static_cast<size_t>(y) * dst.width + x) * 4];
        for (int k = 0; k < 4; ++k) o[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
      }
    levels.push_back(std::move(dst));
    src = &levels.back();
  }
  return levels;
}

std::uint32_t uploadTexture(const RgbaImage& image, const std::vector<RgbaImage>& mips) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(mips.size()));
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.pixels.data());
  for (size_t i = 0; i < mips.size(); ++i)
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), GL_RGBA8, mips[i].width, mips[i].height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, mips[i].pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips.empty() ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  return tex;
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

int SpriteTextures::start(Resources& resources, const std::string& dir, const std::shared_ptr<JobQueue>& jobs,
                          ContentCache cache, float rasterScale) {
  jobs_ = jobs;
  cache_ = std::move(cache);
  rasterScale_ = rasterScale;
  sprites_ = addSpriteFiles(resources, dir);
  requested_.assign(sprites_.size(), false);
  submitted_.assign(sprites_.size(), false);
  waiting_ = sprites_.size();
  for (size_t i = 0; i < sprites_.size(); ++i) {
    sprites_[i]->pixelsPending = true;
    indexOf_[sprites_[i].get()] = i;
  }
  submitMore(*jobs);
  return static_cast<int>(sprites_.size());
}

void SpriteTextures::submit(JobQueue& jobs, size_t i) {
  submitted_[i] = true;
  ++inFlight_;
  const Sprite& sprite = *sprites_[i];
  // The job holds copies and the shared mailbox only: it may outlive this object.
  jobs.submit("sprite:" + sprite.name, [i, name = sprite.name, file = sprite.file, scale = rasterScale_, cache = cache_,
                                        box = mailbox_](std::stop_token stop) {
    if (stop.stop_requested()) return;
    Result r{i, false, {}, {}};
    r.ok = makeSpritePixels(name, file, scale, cache, r.pixels, r.error);
    box->put(std::move(r));
  });
}

void SpriteTextures::submitMore(JobQueue& jobs) {
  while (inFlight_ < kInFlight && nextToSubmit_ < sprites_.size()) {
    if (!submitted_[nextToSubmit_]) submit(jobs, nextToSubmit_);
    ++nextToSubmit_;
  }
}

void SpriteTextures::collect(bool wait) {
  for (Result& r : wait ? mailbox_->take() : mailbox_->tryTake()) ready_.push_back(std::move(r));
}

void SpriteTextures::upload(Result& r) {
  Sprite& sprite = *sprites_[r.index];
  for (const std::string& note : r.pixels.notes) logWarning(note);
  sprite.pixelsPending = false;
  --waiting_;
  --inFlight_;
  if (!r.ok) {
    logWarning("Sprite " + sprite.name + ": " + r.error);
    return;
  }
  sprite.texture = uploadTexture(r.pixels.image, r.pixels.mips);
  sprite.pixelWidth = r.pixels.image.width;
  sprite.pixelHeight = r.pixels.image.height;
  textures_.push_back(sprite.texture);
  ++loaded_;
  if (r.pixels.fromCache) ++fromCache_;
}

void SpriteTextures::beginFrame(Engine&) {
  if (waiting_ == 0) return;
  collect(false);
  if (ready_.empty()) return;
  using Clock = std::chrono::steady_clock;
  const auto begin = Clock::now();
  size_t done = 0;
  while (done < ready_.size()) {
    upload(ready_[done++]);
    if (std::chrono::duration<double>(Clock::now() - begin).count() >= kUploadBudgetSeconds) break;
  }
  ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(done));
  if (auto jobs = jobs_.lock()) submitMore(*jobs);
  longestUpload_ = std::max(longestUpload_, std::chrono::duration<double>(Clock::now() - begin).count());
}

void SpriteTextures::wantDrawn(const UiDrawList& list) {
  if (waiting_ == 0) return;
  auto jobs = jobs_.lock();
  if (!jobs) return;
  for (const UiDrawItem& item : list.items) {
    if (!item.sprite || !item.sprite->pixelsPending) continue;
    auto it = indexOf_.find(item.sprite.get());
    if (it == indexOf_.end() || requested_[it->second]) continue;
    requested_[it->second] = true;
    // Beyond the sprites in flight if need be: what is on screen comes first.
    if (!submitted_[it->second]) submit(*jobs, it->second);
    jobs->prioritise("sprite:" + item.sprite->name);
  }
}

void SpriteTextures::finishAll() {
  if (waiting_ == 0) return;
  if (auto jobs = jobs_.lock()) {
    for (size_t i = 0; i < sprites_.size(); ++i)
      if (!submitted_[i]) submit(*jobs, i);
    jobs->waitIdle();
  }
  collect(true);
  for (Result& r : ready_) upload(r);
  ready_.clear();
}

SpriteTextures::~SpriteTextures() {
  for (auto& sprite : sprites_) sprite->texture = 0;
  if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
}

}  // namespace qv
