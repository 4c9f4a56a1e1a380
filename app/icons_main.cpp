// qovlan-icons: renders the game's SVG icon as the PNG sizes of the desktop's icon theme. Run by
// the build: qovlan-icons SVG OUTDIR NAME SIZE... writes OUTDIR/SIZExSIZE/apps/NAME.png.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/desktop/sprites_svg.h"

namespace {

// Writes 8-bit RGBA. The row stride of 0 tells libpng to work it out from the width, so the rows
// must follow one another without padding.
bool writeRgbaPng(const qv::RgbaImage& image, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  const bool ok = png_image_write_to_stdio(&png, file, 0, image.pixels.data(), 0, nullptr) != 0;
  png_image_free(&png);
  // fclose stands first so that the file is closed even after a failed write, and its result
  // counts because buffered bytes may fail only then.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Five is the program, SVG, OUTDIR, NAME and at least one SIZE. A bad command line exits with 2,
  // failed work with 1.
  if (argc < 5) {
    std::fprintf(stderr, "usage: qovlan-icons SVG OUTDIR NAME SIZE...\n");
    return 2;
  }
  const std::string svg = argv[1], outDir = argv[2], name = argv[3];
  qv::RgbaImage probe;
  std::string error;
  // Scale 1 gives the drawing's own width, from which the scales below are worked out.
  if (!qv::rasterizeSvgFile(svg, 1, probe, error)) {
    std::fprintf(stderr, "qovlan-icons: %s: %s\n", svg.c_str(), error.c_str());
    return 1;
  }
  for (int i = 4; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0) {
      std::fprintf(stderr, "qovlan-icons: not a size: %s\n", argv[i]);
      return 2;
    }
    qv::RgbaImage image;
    // For a drawing 128 wide, size 48 gives the scale 0.375. The height must come out at 48 too,
    // so a drawing that is not square is refused.
    if (!qv::rasterizeSvgFile(svg, static_cast<float>(size) / static_cast<float>(probe.width), image, error) ||
        image.width != size || image.height != size) {
      std::fprintf(stderr, "qovlan-icons: cannot render %s at %d pixels %s\n", svg.c_str(), size, error.c_str());
      return 1;
    }
    const std::filesystem::path dir = std::filesystem::path(outDir) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code ec;
    // The error code is not looked at: without the folder, opening the file fails and that is
    // reported with its path.
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / (name + ".png")).string();
    if (!writeRgbaPng(image, path)) {
      std::fprintf(stderr, "qovlan-icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
