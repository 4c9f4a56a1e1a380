#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "platform/ui.h"

namespace qv {

namespace {

/// The value of an attribute of the root <svg> element, or "".
std::string rootAttribute(const std::string& svg, const std::string& name) {
  const size_t open = svg.find("<svg");
  if (open == std::string::npos) return {};
  const size_t close = svg.find('>', open);
  const std::string tag = svg.substr(open, close == std::string::npos ? std::string::npos : close - open);
  size_t at = 0;
  while ((at = tag.find(name, at)) != std::string::npos) {
    const bool startsWord = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t');
    size_t eq = at + name.size();
    while (eq < tag.size() && tag[eq] == ' ') ++eq;
    if (startsWord && eq < tag.size() && tag[eq] == '=') {
      size_t q = eq + 1;
      while (q < tag.size() && tag[q] == ' ') ++q;
      if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
        const size_t end = tag.find(tag[q], q + 1);
        if (end != std::string::npos) return tag.substr(q + 1, end - q - 1);
      }
    }
    at += name.size();
  }
  return {};
}

std::vector<float> numbers(const std::string& text) {
  std::vector<float> out;
  std::string clean = text;
  std::replace(clean.begin(), clean.end(), ',', ' ');
  std::istringstream in(clean);
  std::string word;
  while (in >> word) out.push_back(std::strtof(word.c_str(), nullptr));  // "64px" reads as 64
  return out;
}

}  // namespace

std::vector<std::shared_ptr<Sprite>> addSpriteFiles(Resources& resources, const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".svg") files.push_back(it->path());
  if (ec) {
    logWarning("Sprites: cannot read " + dir + " (" + ec.message() + ")");
    return {};
  }
  std::sort(files.begin(), files.end());
  std::vector<std::shared_ptr<Sprite>> out;
  for (const fs::path& path : files) {
    std::ifstream in(path);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    auto sprite = std::make_shared<Sprite>();
    sprite->name = path.stem().string();
    sprite->file = path.string();
    const auto w = numbers(rootAttribute(head, "width")), h = numbers(rootAttribute(head, "height"));
    const auto box = numbers(rootAttribute(head, "viewBox"));
    sprite->size = {!w.empty() ? w[0] : box.size() == 4 ? box[2] : 0, !h.empty() ? h[0] : box.size() == 4 ? box[3] : 0};
    const auto slice = numbers(rootAttribute(head, "data-slice"));  // top right bottom left
    if (slice.size() == 4) sprite->border = {slice[3], slice[2], slice[1], slice[0]};
    if (!(sprite->size.x > 0) || !(sprite->size.y > 0))
      logWarning("Sprites: " + path.filename().string() + " has no width and height");
    resources.add<Sprite>(sprite->name, sprite);
    out.push_back(std::move(sprite));
  }
  return out;
}

}  // namespace qv
