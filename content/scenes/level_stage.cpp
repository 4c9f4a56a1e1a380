/*
 * Builds the scenery and the colliders of a level stage from a theme, a length and the gate
 * distances, and returns the object that carries the level's camera. The theme picks a palette
 * and, through two switches, a floor and a back row; the helpers place plain coloured shapes under
 * named groups through one shared Builder. What is seen and what is solid are separate: the shapes
 * get no colliders, and five invisible boxes hold the fighters in. World x runs against the
 * stage's distance, so the start lies at +length/2 and the end at -length/2, while z grows from
 * the back row towards the camera. Sizes and shades vary by a fixed hash, so the same arguments
 * give the same set.
 */
#include "content/scenes/level_stage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "content/scenes/arena.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace qv::content {
namespace {

/// The palette of one theme: sky from the horizon up, the ground, the timber and the light.
struct Palette {
  // The order of these fields is part of the contract: paletteOf fills them by position, and since
  // they share one type, a swapped or inserted field still compiles and only shows as wrong
  // colours.
  Color skyLow, skyMid, skyHigh, sun, hillFar, hillNear, treeLine, ground;
  Color floorFar, floorNear, floorGap;
  Color timber, timberDark, plaster, roof, lantern, accent;
  // Handed to finishFightStage at the end. In the four palettes it repeats skyMid, so a change to
  // one calls for a change to the other.
  Color background;
};

Palette paletteOf(StageTheme theme) {
  switch (theme) {
    case StageTheme::Courtyard:  // dusk, as the arena
      return {Color::hex(0xffc477), Color::hex(0xe06a4a), Color::hex(0x8a3452), Color::hex(0xffe2a0),
              Color::hex(0xb0545a), Color::hex(0x6a3450), Color::hex(0x3a2446), Color::hex(0x6e3a44),
              Color::hex(0xb07a4a), Color::hex(0x7c5434), Color::hex(0x3a2410),
              Color::hex(0x5a3a22), Color::hex(0x3e2616), Color::hex(0xe9d6b4), Color::hex(0x3a2a3e),
              Color::hex(0xffd95a), Color::hex(0xdb3a2a), Color::hex(0xe06a4a)};
    case StageTheme::Street:  // late evening, stone paving between house fronts
      return {Color::hex(0xf6a65a), Color::hex(0x7a2e2e), Color::hex(0x3a1f3d), Color::hex(0xffd9a0),
              Color::hex(0x6a3450), Color::hex(0x4a2848), Color::hex(0x2a1a36), Color::hex(0x4a2a3a),
              Color::hex(0x9a8a80), Color::hex(0x6a5a56), Color::hex(0x2e2428),
              Color::hex(0x4a3024), Color::hex(0x2e1e16), Color::hex(0xd8c4a0), Color::hex(0x2a2238),
              Color::hex(0xffd95a), Color::hex(0xdb2a4a), Color::hex(0x7a2e2e)};
    case StageTheme::Dock:  // night over the harbour, the last ember of the sunset low down
      return {Color::hex(0x7a2e2e), Color::hex(0x3a1f3d), Color::hex(0x1b1f3b), Color::hex(0xf0e6c8),
              Color::hex(0x2c3566), Color::hex(0x232a50), Color::hex(0x161a33), Color::hex(0x1b2444),
              Color::hex(0x9a7048), Color::hex(0x6a4a2e), Color::hex(0x101830),
              Color::hex(0x5a3a22), Color::hex(0x3a2616), Color::hex(0xc8b898), Color::hex(0x262a44),
              Color::hex(0xffd95a), Color::hex(0x4a5a9a), Color::hex(0x3a1f3d)};
    case StageTheme::Temple:  // dawn, pale stone and red lacquer
      return {Color::hex(0xffe0b0), Color::hex(0xf6a65a), Color::hex(0x9a5a7a), Color::hex(0xfff0c8),
              Color::hex(0xc07a7a), Color::hex(0x8a5070), Color::hex(0x4a3050), Color::hex(0x8a5a5a),
              Color::hex(0xd8c8a8), Color::hex(0xa89878), Color::hex(0x5a4a3a),
              Color::hex(0xb8302a), Color::hex(0x7a1e1a), Color::hex(0xf0e4cc), Color::hex(0x3a3040),
              Color::hex(0xffd95a), Color::hex(0xffd95a), Color::hex(0xf6a65a)};
  }
  // Reached only by a value outside the enum, such as one cast from an int; the switch has no
  // default, so a compiler can still warn about a theme without a palette.
  return paletteOf(StageTheme::Courtyard);
}

/// A small fixed hash: the same boards and hills every time, without the game's generator.
float noise(int i, int salt) {
  std::uint32_t h = static_cast<std::uint32_t>(i) * 0x9E3779B1u ^ static_cast<std::uint32_t>(salt) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

// Scales the colour and keeps its alpha. Nothing is clamped: a factor above 1 brightens, as the
// 1.4 for dark windows does, and can push a pale colour past 1.
Color shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
// Blends alpha as well, and t is not clamped here, so callers keep it within 0..1.
Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// With a half depth of 3 the visible floor runs from z -3.9 to 6, wider than the -3..3 the
// fighters can reach.
constexpr float kBack = -kStageHalfDepth - 0.9f;   // the floor's back edge
constexpr float kFront = kStageHalfDepth + 3.0f;   // its front edge, under the camera

// Creates the visible shapes and carries what the helpers share. It keeps references to the
// engine, the root and the palette, so these must outlive it.
class Builder {
 public:
  Builder(Engine& engine, GameObject& root, const Palette& p, float length)
      : engine_(engine), root_(root), p_(p), length_(length) {}

  // The position is relative to the parent group. The renderer is returned so that the caller can
  // still set its rotation, its top colour or whether it takes the light.
  MeshRenderer& shape(const char* name, MeshShape kind, Vec3 position, Vec3 size, Color color, Transform* parent) {
    GameObject& o = engine_.createObject(name, parent);
    o.setLayer(Layers::Environment);
    o.transform().localPosition = position;
    return o.addComponent<MeshRenderer>(kind, size, color);
  }
  MeshRenderer& box(const char* name, Vec3 position, Vec3 size, Color color, Transform* parent) {
    return shape(name, MeshShape::Box, position, size, color, parent);
  }
  // A group left at the default position lets its shapes use stage coordinates directly, as the
  // floor, the gates, the ends and the backdrop do.
  Transform& group(const char* name, Vec3 position = {}) {
    GameObject& o = engine_.createObject(name, &root_.transform());
    o.setLayer(Layers::Environment);
    o.transform().localPosition = position;
    return o.transform();
  }
  const Palette& palette() const { return p_; }
  float length() const { return length_; }
  /// From the start wall to the end wall, with a margin either side.
  float span() const { return length_ + 3; }

 private:
  Engine& engine_;
  GameObject& root_;
  const Palette& p_;
  float length_;
};

/// Planks along the fighting line in staggered rows: the courtyard's boards.
void boardFloor(Builder& b, Transform& floor) {
  const Palette& p = b.palette();
  const float row = 0.46f, gap = 0.025f, half = b.span() / 2;
  int index = 0;
  for (float z = kBack + row / 2; z < kFront; z += row, ++index) {
    const Color base = mix(p.floorFar, p.floorNear, std::clamp((z - kBack) / (kFront - kBack), 0.0f, 1.0f));
    // Starts up to 3.5 m before the edge to stagger the rows. The shortest board is 4.5 m, so the
    // first one still reaches at least 1 m onto the floor.
    float x = -half - noise(index, 1) * 3.5f;
    for (int board = 0; x < half; ++board) {
      const float boardLength = 4.5f + noise(index * 7 + board, 2) * 3.5f;
      // Boards are cut at both edges, but x moves on by the uncut length. Pieces of 5 cm or less
      // are dropped, which also keeps the width positive once the gap is taken off. The centre
      // shifts by half the gap, so the joint lies wholly at the board's greater-x end.
      const float x0 = std::max(x, -half), x1 = std::min(x + boardLength, half);
      if (x1 - x0 > 0.05f)
        b.box("Board", {(x0 + x1) / 2 - gap / 2, -0.05f, z}, {x1 - x0 - gap, 0.1f, row - gap},
              shade(base, 0.9f + noise(index * 13 + board, 3) * 0.18f), &floor);
      x += boardLength;
    }
  }
}

/// Square flags in rows, their joints offset every other row: paving and temple stone.
void stoneFloor(Builder& b, Transform& floor, float slab) {
  const Palette& p = b.palette();
  const float gap = 0.05f, half = b.span() / 2;
  int index = 0;
  for (float z = kBack + slab / 2; z < kFront; z += slab, ++index) {
    const Color base = mix(p.floorFar, p.floorNear, std::clamp((z - kBack) / (kFront - kBack), 0.0f, 1.0f));
    // A flag is one and a half slabs long and one slab deep, so the 0.9 of the street gives 1.35
    // by 0.9. Odd rows start half a slab earlier, a third of a flag, so the joints of neighbouring
    // rows do not line up.
    const float offset = (index % 2) * slab * 0.5f;
    int stone = 0;
    for (float x = -half - offset; x < half; x += slab * 1.5f, ++stone) {
      const float x0 = std::max(x, -half), x1 = std::min(x + slab * 1.5f, half);
      // The limit equals the gap: a narrower remainder would give a box of zero or negative width.
      if (x1 - x0 > 0.05f)
        b.box("Flag", {(x0 + x1) / 2, -0.05f, z}, {x1 - x0 - gap, 0.1f, slab - gap},
              shade(base, 0.88f + noise(index * 17 + stone, 4) * 0.2f), &floor);
    }
  }
}

/// Planks across the fighting line on two beams, water showing beyond both edges: the dock.
void plankFloor(Builder& b, Transform& floor) {
  const Palette& p = b.palette();
  const float plank = 0.5f, gap = 0.06f, half = b.span() / 2;
  const float depth = kFront - kBack;
  int index = 0;
  // A plank spans the whole depth, so its colour cannot fade from back to front as in the other
  // floors; the hash picks a blend of the two floor colours instead.
  for (float x = -half + plank / 2; x < half; x += plank, ++index)
    b.box("Plank", {x, -0.05f, (kFront + kBack) / 2}, {plank - gap, 0.1f, depth},
          shade(mix(p.floorFar, p.floorNear, noise(index, 5)), 0.9f + noise(index, 6) * 0.15f), &floor);
  for (float z : {kBack + 0.3f, kFront - 0.3f})
    b.box("Beam", {0, -0.22f, z}, {b.span(), 0.24f, 0.3f}, p.timberDark, &floor);
  // The harbour's water, dark and unlit, all around the pier.
  auto& water = b.box("Water", {0, -0.9f, -12}, {b.span() + 80, 0.2f, 60}, Color::hex(0x1a2a50), &floor);
  // The surface lies at y -0.8, just above the backdrop's ground at -0.9, so the water covers the
  // ground wherever the two overlap.
  water.lit = false;
  water.topColor = Color::hex(0x2c3566);
  // Mooring posts along the front edge.
  for (float x = -half + 2; x < half; x += 4.5f)
    b.shape("Mooring", MeshShape::Cylinder, {x, 0.2f, kFront - 0.3f}, {0.32f, 1.2f, 0.32f}, p.timberDark, &floor);
}

void fenceRow(Builder& b, Transform& back) {
  const Palette& p = b.palette();
  const float half = b.span() / 2;
  int i = 0;
  // The 0.01 keeps the last post when adding 1.6 over and over lands a hair past the edge. With a
  // length of 45 the span is 48, and the posts run from -24 to 24.
  for (float x = -half; x <= half + 0.01f; x += 1.6f, ++i) {
    b.box("Post", {x, 0.55f, 0}, {0.16f, 1.1f, 0.16f}, p.timberDark, &back);
    // Posts 1, 4, 7 and so on carry a lantern, one each 4.8 m.
    if (i % 3 == 1) {
      auto& glow = b.box("Lantern", {x, 1.4f, 0}, {0.24f, 0.36f, 0.24f}, p.lantern, &back);
      glow.topColor = Color::hex(0xfff0b0);
      glow.lit = false;
      b.box("LanternCap", {x, 1.62f, 0}, {0.3f, 0.06f, 0.3f}, p.timberDark, &back);
      b.box("LanternTassel", {x, 1.16f, 0.02f}, {0.06f, 0.06f, 0.06f}, p.accent, &back);
    }
  }
  b.box("RailTop", {0, 0.98f, 0}, {b.span() + 0.3f, 0.1f, 0.12f}, p.timber, &back);
  b.box("RailLow", {0, 0.45f, 0}, {b.span() + 0.3f, 0.08f, 0.1f}, p.timber, &back);
}

void houseRow(Builder& b, Transform& back) {
  // House fronts shoulder to shoulder: plaster in a timber frame, lit windows, dark roofs.
  const Palette& p = b.palette();
  const float half = b.span() / 2;
  int i = 0;
  // Houses are 4 to 6.5 m wide and x advances by the width just used, so the fronts touch. The
  // last one is not cut and may reach past the edge.
  for (float x = -half; x < half; ++i) {
    const float width = 4.0f + noise(i, 40) * 2.5f, height = 3.0f + noise(i, 41) * 1.6f;
    const float cx = x + width / 2;
    const Color wall = shade(p.plaster, 0.8f + noise(i, 42) * 0.25f);
    b.box("HouseWall", {cx, height / 2, -0.6f}, {width - 0.1f, height, 1.0f}, wall, &back);
    b.box("HouseBeam", {cx, height - 0.1f, -0.05f}, {width, 0.2f, 0.12f}, p.timberDark, &back);
    b.box("HouseSill", {cx, 0.15f, -0.05f}, {width, 0.3f, 0.12f}, p.timberDark, &back);
    auto& roof = b.box("HouseRoof", {cx, height + 0.25f, -0.3f}, {width + 0.3f, 0.3f, 1.8f}, p.roof, &back);
    roof.rotation = Quat::axisAngle(Vec3::right(), 12);
    // A front wider than 5 m gets two windows at 22% of its width either side of the centre: at 6
    // m they sit 1.32 m left and right.
    const int windows = width > 5 ? 2 : 1;
    for (int w = 0; w < windows; ++w) {
      const float wx = cx + (windows == 1 ? 0.0f : (w == 0 ? -1.0f : 1.0f) * width * 0.22f);
      // About two windows in three glow. The index i * 3 + w differs for each window of the row,
      // so neighbours do not switch together.
      const bool lit = noise(i * 3 + w, 43) > 0.35f;
      auto& glass = b.box("Window", {wx, height * 0.58f, -0.06f}, {0.9f, 0.8f, 0.06f},
                          lit ? p.lantern : shade(p.roof, 1.4f), &back);
      // The two names mean opposite things: a window with a light in it must not be shaded by the
      // stage's light, while a dark one is shaded like the wall. The glass sits just proud of the
      // wall's face and the bar just proud of the glass.
      glass.lit = !lit;
      b.box("WindowBar", {wx, height * 0.58f, -0.02f}, {0.08f, 0.8f, 0.05f}, p.timberDark, &back);
    }
    if (i % 2 == 0) {
      b.box("Door", {cx + width * 0.3f, 0.8f, -0.06f}, {0.8f, 1.6f, 0.06f}, p.timber, &back);
      auto& lamp = b.box("Lantern", {cx - width * 0.35f, 2.0f, 0.1f}, {0.26f, 0.4f, 0.26f}, p.lantern, &back);
      lamp.lit = false;
      lamp.topColor = Color::hex(0xfff0b0);
    }
    x += width;
  }
}

void harbourRow(Builder& b, Transform& back) {
  // Stacked cargo, bollards and lamp posts at the back of the pier; a moored boat beyond.
  const Palette& p = b.palette();
  const float half = b.span() / 2;
  int i = 0;
  // The step is worked out before i goes up, so a stack and the space after it use the same index.
  // Stacks stand 3.2 to 5.2 m apart.
  for (float x = -half + 1; x < half; x += 3.2f + noise(i, 50) * 2.0f, ++i) {
    // The cast drops the fraction: a hash of 0.3 gives 0.66 and one crate, 0.5 gives 1.1 and two,
    // 0.95 gives 2.09 and three.
    const int stack = 1 + static_cast<int>(noise(i, 51) * 2.2f);
    for (int s = 0; s < stack; ++s) {
      const float size = 0.9f - 0.1f * static_cast<float>(s);
      b.box("Cargo", {x + (noise(i * 5 + s, 52) - 0.5f) * 0.3f, size / 2 + static_cast<float>(s) * 0.85f, 0},
            {size, size, size}, shade(p.timber, 0.85f + noise(i * 5 + s, 53) * 0.3f), &back);
    }
    // Half the smallest step to the side, so the lamp stands clear between two stacks.
    if (i % 3 == 2) {
      b.shape("LampPost", MeshShape::Cylinder, {x + 1.6f, 1.3f, 0.4f}, {0.1f, 2.6f, 0.1f}, p.timberDark, &back);
      auto& lamp = b.box("Lantern", {x + 1.6f, 2.7f, 0.4f}, {0.28f, 0.36f, 0.28f}, p.lantern, &back);
      lamp.lit = false;
    }
  }
  // The boats lie 5.5 m behind the row, one each 18 m. The hull's bottom is at y -0.9, a little
  // under the water's surface, so it looks afloat.
  for (float x = -half + 6; x < half; x += 18) {
    b.box("Hull", {x, -0.3f, -5.5f}, {7.0f, 1.2f, 2.2f}, Color::hex(0x3a2616), &back).topColor = p.timber;
    b.shape("Mast", MeshShape::Cylinder, {x, 2.2f, -5.5f}, {0.14f, 4.2f, 0.14f}, p.timberDark, &back);
    auto& sail = b.box("Sail", {x + 0.9f, 2.6f, -5.5f}, {1.6f, 2.6f, 0.04f}, p.plaster, &back);
    sail.topColor = shade(p.plaster, 0.8f);
  }
}

void colonnadeRow(Builder& b, Transform& back) {
  // Red lacquered pillars under a long tiled roof, stone lanterns between them.
  const Palette& p = b.palette();
  const float half = b.span() / 2;
  b.box("TempleWall", {0, 1.6f, -0.9f}, {b.span(), 3.2f, 0.4f}, p.plaster, &back);
  b.box("TempleBase", {0, 0.15f, -0.3f}, {b.span(), 0.3f, 1.6f}, shade(p.floorNear, 0.8f), &back);
  int i = 0;
  // Pillars stand 2.8 m apart, and the lantern's offset of 1.4 puts it midway to the next one, in
  // every second gap.
  for (float x = -half; x <= half; x += 2.8f, ++i) {
    b.shape("Pillar", MeshShape::Cylinder, {x, 1.75f, 0}, {0.36f, 3.5f, 0.36f}, p.timber, &back);
    if (i % 2 == 1) {
      b.box("StoneLantern", {x + 1.4f, 0.5f, 0.5f}, {0.24f, 1.0f, 0.24f}, shade(p.floorFar, 0.75f), &back);
      auto& fire = b.box("Lantern", {x + 1.4f, 1.1f, 0.5f}, {0.4f, 0.3f, 0.4f}, p.lantern, &back);
      fire.lit = false;
      b.box("LanternRoof", {x + 1.4f, 1.32f, 0.5f}, {0.56f, 0.12f, 0.56f}, shade(p.floorFar, 0.7f), &back);
    }
  }
  b.box("TempleBeam", {0, 3.55f, 0}, {b.span(), 0.3f, 0.5f}, p.timberDark, &back);
  auto& roof = b.box("TempleRoof", {0, 4.0f, -0.4f}, {b.span() + 1, 0.3f, 2.6f}, p.roof, &back);
  roof.rotation = Quat::axisAngle(Vec3::right(), 14);
}

/// A timber gate frame at the back where two areas meet, and one closing each end.
void gateFrame(Builder& b, Transform& gates, float x, float height) {
  const Palette& p = b.palette();
  // Both posts stand behind the floor's back edge, at z -4.1 and -6.3, and the beam joins them in
  // depth. The frame only marks the place; it blocks nobody.
  for (float z : {kBack - 0.2f, kBack - 2.4f})
    b.box("GatePost", {x, height / 2, z}, {0.34f, height, 0.34f}, p.timberDark, &gates);
  b.box("GateBeam", {x, height + 0.1f, kBack - 1.3f}, {0.5f, 0.3f, 3.2f}, p.timber, &gates);
  b.box("GateLintel", {x, height - 0.4f, kBack - 1.3f}, {0.3f, 0.18f, 2.8f}, p.accent, &gates);
}

// `outward` is 1 at the start and -1 at the end: it pushes the parts away from the stage and
// mirrors the roof's tilt. The wall, pillars and beam stay at least 3 cm outside x, where the
// solid wall begins, so a fighter pressed against it does not sink into them; only the roof
// reaches inwards, overhead.
void endWall(Builder& b, Transform& ends, float x, float outward) {
  // The stage's ends: a plastered wall in a timber frame under a dark roof, as the arena's gatehouses.
  const Palette& p = b.palette();
  const float depth = kFront - kBack + 1.5f, z = (kFront + kBack) / 2 - 1.0f;
  b.box("EndWall", {x + 0.35f * outward, 1.6f, z}, {0.3f, 3.2f, depth}, p.plaster, &ends);
  for (float pz : {kBack - 0.6f, -0.3f, kStageHalfDepth + 0.9f})
    b.box("EndPillar", {x + 0.25f * outward, 1.75f, pz}, {0.42f, 3.5f, 0.42f}, p.timberDark, &ends);
  b.box("EndBeam", {x + 0.23f * outward, 3.3f, z}, {0.4f, 0.28f, depth + 0.4f}, p.timber, &ends);
  auto& roof = b.box("EndRoof", {x + 0.55f * outward, 3.75f, z}, {1.8f, 0.26f, depth + 1.2f}, p.roof, &ends);
  roof.rotation = Quat::axisAngle(Vec3::forward(), -14.0f * outward);
}

void backdrop(Builder& b, StageTheme theme) {
  const Palette& p = b.palette();
  Transform& sky = b.group("Backdrop");
  auto unlit = [](MeshRenderer& r) -> MeshRenderer& {
    r.lit = false;
    return r;
  };
  const float wide = b.span() + 160;
  // The lower band covers y -7 to 15 and the upper one 15 to 55. The lower band's top colour is
  // the upper band's base colour, which hides the seam; move or resize them together.
  auto& low = unlit(b.box("SkyLow", {0, 4, -60}, {wide, 22, 1}, p.skyLow, &sky));
  low.topColor = p.skyMid;
  auto& high = unlit(b.box("SkyHigh", {0, 35, -60}, {wide, 40, 1}, p.skyMid, &sky));
  high.topColor = p.skyHigh;
  // The sun low over the hills, or the moon high at night.
  const bool night = theme == StageTheme::Dock;
  // The moon stands towards the start, on the left of the screen, and the sun towards the end.
  // Both scale with the length: at 40 m they are at x 8 and -6.
  const Vec3 at = night ? Vec3{b.length() * 0.2f, 14, -58} : Vec3{-b.length() * 0.15f, 7.5f, -58};
  auto& halo = unlit(b.shape("SunHalo", MeshShape::Disc, at, {16, 1, 16}, p.sun.withAlpha(0.2f), &sky));
  // A disc lies flat by default, so a quarter turn stands it up to face the camera. The sun is
  // drawn half a metre nearer than its halo.
  halo.rotation = Quat::axisAngle(Vec3::right(), 90);
  auto& sun = unlit(b.shape("Sun", MeshShape::Disc, at + Vec3{0, 0, 0.5f}, {night ? 5.0f : 8.0f, 1, night ? 5.0f : 8.0f},
                            p.sun, &sky));
  sun.rotation = Quat::axisAngle(Vec3::right(), 90);

  // A hill is a square box turned about 45 degrees and sunk so that only a corner shows, rising
  // roughly a quarter of its size above y 0: a size of 20 gives a peak of about 5 m. It is placed
  // at random within its own slot of `spacing`. The hash is read with salt, salt + 1 and salt + 2,
  // so two rows need salts at least three apart.
  auto hills = [&](const char* name, float z, float spacing, float sizeLo, float sizeHi, Color color, int salt) {
    const int count = static_cast<int>(wide / spacing);
    for (int i = 0; i < count; ++i) {
      const float s = sizeLo + (sizeHi - sizeLo) * noise(i, salt);
      const float x = -wide / 2 + (static_cast<float>(i) + 0.5f) * spacing + (noise(i, salt + 1) - 0.5f) * spacing;
      auto& hill = unlit(b.box(name, {x, -s * 0.45f, z}, {s, s, 2}, color, &sky));
      hill.rotation = Quat::axisAngle(Vec3::forward(), 45 + (noise(i, salt + 2) - 0.5f) * 16);
      hill.topColor = mix(color, p.skyLow, 0.12f);
    }
  };
  hills("HillFar", -52, 22, 16, 26, p.hillFar, 10);
  hills("HillNear", -40, 15, 9, 16, p.hillNear, 20);
  if (theme != StageTheme::Dock) {
    // Clumps of dark pines behind the back row, with gaps that let the hills show.
    const int count = static_cast<int>(b.span() / 2.2f) + 10;
    // The row starts 10 m before the stage's edge, and the ten extra places carry it past the
    // other. Position and size come from i alone, so skipping a tree leaves the others unchanged.
    for (int i = 0; i < count; ++i) {
      if (noise(i, 33) < 0.35f) continue;
      const float x = -b.span() / 2 - 10 + static_cast<float>(i) * 2.2f + (noise(i, 30) - 0.5f) * 1.4f;
      const float h = 1.8f + noise(i, 31) * 2.2f, z = -16 - noise(i, 32) * 6;
      const Color c = mix(p.treeLine, p.hillNear, noise(i, 34) * 0.35f);
      unlit(b.shape("Trunk", MeshShape::Cylinder, {x, h * 0.15f, z}, {0.18f, h * 0.3f, 0.18f}, c, &sky));
      // Three cones, each narrower and 22% of the height further up. Being half the height tall,
      // they overlap, and the lowest hides the top of the trunk.
      for (int tier = 0; tier < 3; ++tier) {
        const float f = static_cast<float>(tier), w = h * (0.62f - 0.14f * f);
        unlit(b.shape("Pine", MeshShape::Cone, {x, h * (0.42f + 0.22f * f), z}, {w, h * 0.5f, w}, c, &sky));
      }
    }
  }
  unlit(b.box("Ground", {0, -1.2f, -30}, {wide, 0.6f, 50}, p.ground, &sky));
}

// For a length of 40 the start wall is centred at x 20.5 and is 1 m thick, so its inner face is
// exactly the stage's start at 20. The floor's top is at y 0, level with the visible boards. The
// extra 2 m on the extents let the walls overlap at the corners, so no gap is left there.
void addStagePhysics(Engine& engine, float length) {
  auto block = [&](const char* name, Vec3 centre, Vec3 extent) {
    GameObject& o = engine.createObject(name);
    o.setLayer(Layers::Environment);
    o.transform().localPosition = centre;
    o.addComponent<BoxCollider>().size = extent;
  };
  const float L = length / 2, D = kStageHalfDepth;
  block("Floor", {0, -0.5f, 0}, {2 * L + 2, 1, 2 * D + 2});
  block("WallStart", {L + 0.5f, 1.5f, 0}, {1, 3, 2 * D + 2});
  block("WallEnd", {-L - 0.5f, 1.5f, 0}, {1, 3, 2 * D + 2});
  block("WallBack", {0, 1.5f, -D - 0.5f}, {2 * L + 2, 3, 1});
  block("WallFront", {0, 1.5f, D + 0.5f}, {2 * L + 2, 3, 1});
}

}  // namespace

GameObject& buildLevelStage(Engine& engine, StageTheme theme, float length, const std::vector<float>& gates) {
  // Declared outside the build step because the Builder inside refers to it and the background is
  // read afterwards.
  const Palette palette = paletteOf(theme);
  engine.build([&] {
    GameObject& root = engine.createObject("Stage");
    root.setLayer(Layers::Environment);
    Builder b(engine, root, palette, length);
    Transform& floor = b.group("Floor");
    // The bed's top lies 1 cm under the floor's surface, so it shows through the joints as their
    // dark colour. The dock uses its own blue there.
    b.box("Bed", {0, -0.16f, (kFront + kBack) / 2}, {b.span() + 0.4f, 0.3f, kFront - kBack},
          theme == StageTheme::Dock ? Color::hex(0x101830) : palette.floorGap, &floor);
    switch (theme) {
      case StageTheme::Courtyard: boardFloor(b, floor); break;
      case StageTheme::Street: stoneFloor(b, floor, 0.9f); break;
      case StageTheme::Dock: plankFloor(b, floor); break;
      case StageTheme::Temple: stoneFloor(b, floor, 1.2f); break;
    }
    // Puts the row at z -3.7, behind the solid back wall's face at -3. The row helpers measure z
    // from here, unlike the gates and ends, which use stage depth.
    Transform& back = b.group("BackRow", {0, 0, -kStageHalfDepth - 0.7f});
    switch (theme) {
      case StageTheme::Courtyard: fenceRow(b, back); break;
      case StageTheme::Street: houseRow(b, back); break;
      case StageTheme::Dock: harbourRow(b, back); break;
      case StageTheme::Temple: colonnadeRow(b, back); break;
    }
    Transform& frames = b.group("Gates");
    // buildLevelScene passes the end of each wave's area. One within half a metre of the stage's
    // end gets no frame, since the end wall stands there: at a length of 40, a gate at 39.5 or 40
    // is left out.
    for (float distance : gates)
      if (distance < length - 0.5f) gateFrame(b, frames, stageX(length, distance), 3.0f);
    Transform& ends = b.group("Ends");
    endWall(b, ends, stageX(length, 0), 1);
    endWall(b, ends, stageX(length, length), -1);
    backdrop(b, theme);
  });
  // The colliders are passed as a callback for finishFightStage to run. The object it returns must
  // have a Camera, as buildLevelScene sets the field of view on it and adds the follow component.
  return finishFightStage(engine, [&] { addStagePhysics(engine, length); }, palette.background);
}

}  // namespace qv::content
