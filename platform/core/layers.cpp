#include <array>

#include "platform/engine.h"

namespace qv::Layers {
namespace {

constexpr std::array<std::string_view, Count> kNames = [] {
  std::array<std::string_view, Count> names{};
  names[Default] = "Default";
  names[1] = "TransparentFX";
  names[2] = "Ignore Raycast";
  names[4] = "Water";
  names[UI] = "UI";
  names[Player] = "Player";
  names[Enemy] = "Enemy";
  names[DestroyableObject] = "DestroyableObject";
  names[Environment] = "Environment";
  return names;
}();

}  // namespace

int nameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  for (int i = 0; i < Count; ++i)
    if (kNames[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string_view layerToName(int layer) {
  return layer >= 0 && layer < Count ? kNames[static_cast<size_t>(layer)] : std::string_view{};
}

std::uint32_t mask(std::initializer_list<std::string_view> names) {
  std::uint32_t m = 0;
  for (auto n : names) m |= bit(nameToLayer(n));
  return m;
}

}  // namespace qv::Layers
