#include "platform/desktop/text_ttf.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>

#include "platform/log.h"

namespace qv {

namespace {
constexpr int kMaxPixelSize = 512;
}

TtfText::TtfText(std::string regularFont, std::string boldFont) : paths_{std::move(regularFont), std::move(boldFont)} {
  if (TTF_Init() != 0) {
    logError(std::string("Text: SDL_ttf did not start (") + TTF_GetError() + ")");
    return;
  }
  initialised_ = true;
  ready_ = true;
  for (const auto& path : paths_)
    if (!std::ifstream(path)) {
      logError("Text: font " + path + " not found (package fonts-dejavu-core)");
      ready_ = false;
    }
}

TtfText::~TtfText() {
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (initialised_) TTF_Quit();
}

TTF_Font* TtfText::font(int pixelSize, bool bold) const {
  if (!ready_) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  auto key = std::make_pair(pixelSize, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(paths_[bold ? 1 : 0].c_str(), pixelSize);
  if (!f)
    logError("Text: cannot open " + paths_[bold ? 1 : 0] + " (" + TTF_GetError() + ")");
  else
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[key] = f;
  return f;
}

float TtfText::width(std::string_view utf8, int pixelSize, bool bold) const {
  TTF_Font* f = font(pixelSize, bold);
  if (!f) return approx_.width(utf8, pixelSize, bold);
  if (utf8.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, std::string(utf8).c_str(), &w, &h) != 0) return approx_.width(utf8, pixelSize, bold);
  return static_cast<float>(w);
}

float TtfText::lineHeight(int pixelSize, bool bold) const {
  TTF_Font* f = font(pixelSize, bold);
  return f ? static_cast<float>(TTF_FontHeight(f)) : approx_.lineHeight(pixelSize, bold);
}

bool TtfText::render(std::string_view utf8, int pixelSize, bool bold, RgbaImage& out) const {
  TTF_Font* f = font(pixelSize, bold);
  if (!f || utf8.empty()) return false;
  SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, std::string(utf8).c_str(), SDL_Color{255, 255, 255, 255});
  if (!glyphs) return false;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ABGR8888, 0);  // RGBA bytes in memory
  SDL_FreeSurface(glyphs);
  if (!rgba) return false;
  out.width = rgba->w;
  out.height = rgba->h;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < out.height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    std::uint8_t* o = &out.pixels[static_cast<size_t>(y) * out.width * 4];
    for (int x = 0; x < out.width; ++x) {
      // White everywhere, the glyphs in alpha: filtering never darkens the edges.
      o[x * 4 + 0] = o[x * 4 + 1] = o[x * 4 + 2] = 255;
      o[x * 4 + 3] = row[x * 4 + 3];
    }
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}

}  // namespace qv
