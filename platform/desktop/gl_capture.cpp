// Screen reading with OpenGL, and PNG files with libpng's simplified interface.
#include "platform/desktop/gl_capture.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace qv {

bool GlScreenReader::readScreen(RgbImage& out) {
  int w = 0, h = 0;
  size_(context_, w, h);
  if (w <= 0 || h <= 0) return false;
  RgbImage img(w, h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, img.rgb.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // OpenGL's rows run bottom to top; an image's run top to bottom.
  const size_t row = static_cast<size_t>(w) * 3;
  std::vector<std::uint8_t> swap(row);
  for (int y = 0; y < h / 2; ++y) {
    std::uint8_t* a = img.rgb.data() + static_cast<size_t>(y) * row;
    std::uint8_t* b = img.rgb.data() + static_cast<size_t>(h - 1 - y) * row;
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  out = std::move(img);
  return true;
}

namespace {

png_image describe(const RgbImage& image) {
  png_image p;
  std::memset(&p, 0, sizeof p);
  p.version = PNG_IMAGE_VERSION;
  p.width = static_cast<png_uint_32>(image.width);
  p.height = static_cast<png_uint_32>(image.height);
  p.format = PNG_FORMAT_RGB;
  return p;
}

bool validImage(const RgbImage& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
    error = "the image is empty or its pixels do not match its size";
    return false;
  }
  return true;
}

}  // namespace

bool encodePng(const RgbImage& image, std::vector<std::uint8_t>& png, std::string& error) {
  if (!validImage(image, error)) return false;
  png_image p = describe(image);
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(p, size, 0, image.rgb.data(), 0, nullptr)) {
    error = std::string("PNG encoding failed: ") + p.message;
    return false;
  }
  png.resize(size);
  if (!png_image_write_to_memory(&p, png.data(), &size, 0, image.rgb.data(), 0, nullptr)) {
    error = std::string("PNG encoding failed: ") + p.message;
    png.clear();
    return false;
  }
  png.resize(size);
  return true;
}

bool writePng(const RgbImage& image, const std::string& path, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!encodePng(image, bytes, error)) return false;
  // Written beside the target, then renamed over it: a reader sees the old file or the new one.
  const std::string temp = path + ".part-" + std::to_string(getpid());
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (!written || !closed) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = "cannot write " + path + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

bool readPng(const std::string& path, RgbImage& out, std::string& error) {
  png_image p;
  std::memset(&p, 0, sizeof p);
  p.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&p, path.c_str())) {
    error = "cannot read " + path + ": " + p.message;
    return false;
  }
  p.format = PNG_FORMAT_RGB;
  RgbImage img(static_cast<int>(p.width), static_cast<int>(p.height));
  if (!png_image_finish_read(&p, nullptr, img.rgb.data(), 0, nullptr)) {
    error = "cannot read " + path + ": " + p.message;
    png_image_free(&p);
    return false;
  }
  out = std::move(img);
  return true;
}

}  // namespace qv
