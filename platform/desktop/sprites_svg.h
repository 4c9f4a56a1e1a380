// Sprites from SVG files: rasterised by librsvg at start-up and uploaded as GL textures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

namespace qv {

/// Pixels with straight (not premultiplied) alpha, RGBA bytes, top row first.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  const std::uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

/// Rasterises SVG text at `scale` times its intrinsic size; false with a reason when librsvg
/// cannot read it or it has no size.
bool rasterizeSvg(std::string_view svg, float scale, RgbaImage& out, std::string& error);
bool rasterizeSvgFile(const std::string& path, float scale, RgbaImage& out, std::string& error);

/// Gives fully transparent pixels the colour of their visible neighbours, so that filtering at
/// the edge of a shape blends towards its own colour instead of black.
void bleedEdges(RgbaImage& image, int passes = 2);

/// The GL textures of the content sprites; they live as long as this object (and its context).
class SpriteTextures {
 public:
  SpriteTextures() = default;
  ~SpriteTextures();
  SpriteTextures(const SpriteTextures&) = delete;
  SpriteTextures& operator=(const SpriteTextures&) = delete;

  /// Registers every SVG of `dir` as a sprite (addSpriteFiles) and uploads each one rasterised
  /// at rasterScale × its size, with mipmaps. Needs a current GL context. Returns the number
  /// with a texture; a file that fails is a warning line and stays a sprite without pixels.
  int load(Resources& resources, const std::string& dir, float rasterScale = 2);

 private:
  std::vector<std::shared_ptr<Sprite>> sprites_;
  std::vector<std::uint32_t> textures_;
};

/// Uploads straight RGBA pixels as a GL texture (linear filtering with mipmaps, clamped).
std::uint32_t uploadTexture(const RgbaImage& image, bool mipmaps);

}  // namespace qv
