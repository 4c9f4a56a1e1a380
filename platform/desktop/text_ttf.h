// Text through SDL2_ttf with DejaVu Sans and Sans Bold: widths for the UI's wrapping, and lines
// rendered into pixels for the painter.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/desktop/sprites_svg.h"
#include "platform/ui.h"

struct _TTF_Font;

namespace qv {

class TtfText : public TextMetrics {
 public:
  static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  explicit TtfText(std::string regularFont = kRegularFont, std::string boldFont = kBoldFont);
  ~TtfText() override;
  TtfText(const TtfText&) = delete;
  TtfText& operator=(const TtfText&) = delete;

  /// Both fonts open (else widths are estimates and nothing renders; an error line said why).
  bool ready() const { return ready_; }

  float width(std::string_view utf8, int pixelSize, bool bold) const override;
  float lineHeight(int pixelSize, bool bold) const override;
  /// Renders one line in white: the glyphs are in the alpha channel. False for empty text or
  /// without fonts.
  bool render(std::string_view utf8, int pixelSize, bool bold, RgbaImage& out) const;

 private:
  _TTF_Font* font(int pixelSize, bool bold) const;

  std::string paths_[2];
  bool ready_ = false;
  bool initialised_ = false;
  ApproxTextMetrics approx_;
  mutable std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
};

}  // namespace qv
