/*
 * Builds the visible arena from simple mesh shapes and, apart from it, the invisible colliders
 * that hold the fighters in. buildFightStage makes the scenery first, then passes the collider
 * step to finishFightStage as a callback, which runs it and adds the camera. The scenery hangs
 * under one root through Builder, while the colliders are separate objects outside that root. The
 * two halves share just the ArenaSize, so both must get the same one or the fighters stop away
 * from the drawn walls. Uneven sizes and tones come from hashed indices, not from random state.
 */
#include "content/scenes/arena.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/physics.h"
#include "platform/render.h"

namespace qv::content {
namespace {

// The palette of the arena: dusk sky, wooden floor, dark timber, plaster, lantern light.
const Color kSkyGlow = Color::hex(0xffc477);
const Color kSkyLow = Color::hex(0xf6a65a);
const Color kSkyMid = Color::hex(0xe06a4a);
const Color kSkyHigh = Color::hex(0x8a3452);
const Color kSun = Color::hex(0xffe2a0);
const Color kHillFar = Color::hex(0xb0545a);
const Color kHillNear = Color::hex(0x6a3450);
const Color kTreeLine = Color::hex(0x3a2446);
const Color kFloorFar = Color::hex(0xb07a4a);
const Color kFloorNear = Color::hex(0x7c5434);
const Color kFloorGap = Color::hex(0x3a2410);
const Color kTimber = Color::hex(0x5a3a22);
const Color kTimberDark = Color::hex(0x3e2616);
const Color kPlaster = Color::hex(0xe9d6b4);
const Color kRoof = Color::hex(0x3a2a3e);
const Color kLantern = Color::hex(0xffd95a);
const Color kLanternRed = Color::hex(0xdb3a2a);

/// A small fixed hash: the same boards and hills every time, without the game's generator.
float noise(int i, int salt) {
  // Unsigned arithmetic wraps, so overflow is harmless here. The low 16 bits over 65535 give 0 to
  // 1, both ends included. Another `salt` gives another sequence for the same index, so a thing's
  // size and its place vary separately.
  std::uint32_t h = static_cast<std::uint32_t>(i) * 0x9E3779B1u ^ static_cast<std::uint32_t>(salt) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

Color shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

class Builder {
 public:
  Builder(Engine& engine, GameObject& root) : engine_(engine), root_(root) {}

  // Without a parent the object goes under the arena's root; `position` is relative to whichever
  // parent it gets. Callers use the returned renderer to change lighting, top colour or rotation
  // afterwards.
  MeshRenderer& shape(const std::string& name, MeshShape kind, Vec3 position, Vec3 size, Color color,
                      Transform* parent = nullptr) {
    GameObject& o = engine_.createObject(name, parent ? parent : &root_.transform());
    o.setLayer(Layers::Environment);
    o.transform().localPosition = position;
    return o.addComponent<MeshRenderer>(kind, size, color);
  }
  MeshRenderer& box(const std::string& name, Vec3 position, Vec3 size, Color color, Transform* parent = nullptr) {
    return shape(name, MeshShape::Box, position, size, color, parent);
  }
  Transform& group(const std::string& name, Vec3 position = {}) {
    GameObject& o = engine_.createObject(name, &root_.transform());
    o.setLayer(Layers::Environment);
    o.transform().localPosition = position;
    return o.transform();
  }

 private:
  Engine& engine_;
  GameObject& root_;
};

void buildFloor(Builder& b, ArenaSize size) {
  // Boards run along the fighting line in rows, their joints staggered, over a dark bed that
  // shows in the gaps.
  const float front = size.halfDepth + 3.0f, back = -size.halfDepth - 0.9f;
  const float length = size.halfLength * 2 + 3;
  Transform& floor = b.group("Floor");
  // The bed's top lies at -0.16 + 0.15 = -0.01, a little below the boards' tops at 0, so the two
  // surfaces never coincide.
  b.box("Bed", {0, -0.16f, (front + back) / 2}, {length + 0.4f, 0.3f, front - back}, kFloorGap, &floor);
  const float row = 0.46f, gap = 0.025f;
  int index = 0;
  for (float z = back + row / 2; z < front; z += row, ++index) {
    const float depthT = std::clamp((z - back) / (front - back), 0.0f, 1.0f);
    const Color base = mix(kFloorFar, kFloorNear, depthT);
    // Starting up to 3.5 before the edge staggers the joints. A first board of 3.2 can then end
    // 0.3 short of the floor; its clipped width is negative and the 0.05 test drops it, along with
    // slivers too thin to lose the gap.
    float x = -length / 2 - noise(index, 1) * 3.5f;
    int board = 0;
    while (x < length / 2) {
      const float boardLength = 3.2f + noise(index * 7 + board, 2) * 3.0f;
      const float x0 = std::max(x, -length / 2), x1 = std::min(x + boardLength, length / 2);
      if (x1 - x0 > 0.05f) {
        const float tone = 0.9f + noise(index * 13 + board, 3) * 0.18f;
        // Moving the centre by half a gap leaves the whole gap at the board's greater-x end: it
        // covers x0 to x1 - gap.
        b.box("Board", {(x0 + x1) / 2 - gap / 2, -0.05f, z}, {x1 - x0 - gap, 0.1f, row - gap}, shade(base, tone),
              &floor);
      }
      x += boardLength;
      ++board;
    }
  }
}

void buildFence(Builder& b, ArenaSize size) {
  // A low fence along the back edge with a lantern on every third post.
  Transform& fence = b.group("Fence", {0, 0, -size.halfDepth - 0.7f});
  const float span = size.halfLength + 1.2f;
  int i = 0;
  // The 0.01 keeps a last post that rounding would push just past the span. At halfLength 9 the
  // posts start at -10.2 and end at 9.0, with lanterns on posts 1, 4, 7 and 10.
  for (float x = -span; x <= span + 0.01f; x += 1.6f, ++i) {
    b.box("Post", {x, 0.55f, 0}, {0.16f, 1.1f, 0.16f}, kTimberDark, &fence);
    b.box("PostCap", {x, 1.13f, 0}, {0.22f, 0.06f, 0.22f}, kTimber, &fence);
    if (i % 3 == 1) {
      b.box("LanternCap", {x, 1.62f, 0}, {0.3f, 0.06f, 0.3f}, kTimberDark, &fence);
      auto& glow = b.box("Lantern", {x, 1.4f, 0}, {0.24f, 0.36f, 0.24f}, kLantern, &fence);
      glow.topColor = Color::hex(0xfff0b0);
      glow.lit = false;
      b.box("LanternPole", {x, 1.2f, 0}, {0.05f, 0.14f, 0.05f}, kTimberDark, &fence);
      b.box("LanternTassel", {x, 1.16f, 0.02f}, {0.06f, 0.06f, 0.06f}, kLanternRed, &fence);
    }
  }
  b.box("RailTop", {0, 0.98f, 0}, {span * 2 + 0.3f, 0.1f, 0.12f}, kTimber, &fence);
  b.box("RailLow", {0, 0.45f, 0}, {span * 2 + 0.3f, 0.08f, 0.1f}, kTimber, &fence);
}

// `outward` is 1 or -1 and multiplies the x offsets, so the two ends are mirror images. The
// pillars reach furthest in: at x = 9 their inner face is 9 + 0.25 - 0.21 = 9.04, just outside the
// collider's face at 9.
void buildGatehouse(Builder& b, const std::string& name, float x, float outward, ArenaSize size) {
  // Plaster walls in a timber frame closing each end of the floor, under a dark tiled roof.
  Transform& side = b.group(name, {x, 0, 0});
  const float depth = size.halfDepth * 2 + 2.4f;
  const float wallX = 0.35f * outward;
  b.box("Wall", {wallX, 1.6f, -0.3f}, {0.3f, 3.2f, depth}, kPlaster, &side);
  for (float z : {-size.halfDepth - 1.5f, -0.3f, size.halfDepth + 0.9f})
    b.box("Pillar", {wallX - 0.1f * outward, 1.75f, z}, {0.42f, 3.5f, 0.42f}, kTimberDark, &side);
  b.box("Beam", {wallX - 0.12f * outward, 3.3f, -0.3f}, {0.4f, 0.28f, depth + 0.4f}, kTimber, &side);
  b.box("BeamLow", {wallX - 0.12f * outward, 0.25f, -0.3f}, {0.36f, 0.5f, depth}, kTimber, &side);
  auto& roof = b.box("Roof", {wallX + 0.2f * outward, 3.75f, -0.3f}, {1.8f, 0.26f, depth + 1.2f}, kRoof, &side);
  roof.rotation = Quat::axisAngle(Vec3::forward(), -14.0f * outward);
}

void buildBackdrop(Builder& b) {
  // Far away and unlit: the sky, the sun, two ranges of hills and a line of trees.
  Transform& sky = b.group("Backdrop");
  auto unlit = [](MeshRenderer& r) -> MeshRenderer& {
    r.lit = false;
    return r;
  };
  // The lower sky box spans y -7 to 15 and the upper one 15 to 55. Both have kSkyMid where they
  // meet, which hides the seam; moving or recolouring one means changing the other.
  auto& low = unlit(b.box("SkyLow", {0, 4, -60}, {260, 22, 1}, kSkyGlow, &sky));
  low.topColor = kSkyMid;
  auto& high = unlit(b.box("SkyHigh", {0, 35, -60}, {260, 40, 1}, kSkyMid, &sky));
  high.topColor = kSkyHigh;
  auto& halo = unlit(b.shape("SunHalo", MeshShape::Disc, {-9, 7.5f, -58}, {16, 1, 16}, kSun.withAlpha(0.22f), &sky));
  halo.rotation = Quat::axisAngle(Vec3::right(), 90);
  auto& sun = unlit(b.shape("Sun", MeshShape::Disc, {-9, 7.5f, -57.5f}, {8, 1, 8}, kSun, &sky));
  sun.rotation = Quat::axisAngle(Vec3::right(), 90);

  // Hills are boxes stood on a corner, sunk to show only their peaks.
  auto hills = [&](const char* name, float z, int count, float spacing, float sizeLo, float sizeHi, Color color,
                   int salt) {
    for (int i = 0; i < count; ++i) {
      float s = sizeLo + (sizeHi - sizeLo) * noise(i, salt);
      float x = (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * spacing + (noise(i, salt + 1) - 0.5f) * spacing;
      // On its corner a box reaches about 0.71 s above its centre, so sinking it by 0.45 s leaves
      // a peak near 0.26 s: about 6.7 high for s = 26.
      auto& hill = unlit(b.box(name, {x, -s * 0.45f, z}, {s, s, 2}, color, &sky));
      hill.rotation = Quat::axisAngle(Vec3::forward(), 45 + (noise(i, salt + 2) - 0.5f) * 16);
      hill.topColor = mix(color, kSkyLow, 0.12f);
    }
  };
  hills("HillFar", -52, 9, 22, 16, 26, kHillFar, 10);
  hills("HillNear", -40, 10, 15, 9, 16, kHillNear, 20);

  // Clumps of dark pines some way behind the fence, with gaps that let the hills show.
  for (int i = 0; i < 34; ++i) {
    // A skipped tree keeps its slot, because x comes from `i`; the row shows a gap instead of
    // closing up.
    if (noise(i, 33) < 0.3f) continue;
    float x = -30 + static_cast<float>(i) * 1.8f + (noise(i, 30) - 0.5f) * 1.4f;
    float h = 1.8f + noise(i, 31) * 2.2f;
    float z = -16 - noise(i, 32) * 6;
    Color c = mix(kTreeLine, kHillNear, noise(i, 34) * 0.35f);
    unlit(b.shape("Trunk", MeshShape::Cylinder, {x, h * 0.15f, z}, {0.18f, h * 0.3f, 0.18f}, c, &sky));
    for (int tier = 0; tier < 3; ++tier) {
      float f = static_cast<float>(tier);
      float w = h * (0.62f - 0.14f * f);
      unlit(b.shape("Pine", MeshShape::Cone, {x, h * (0.42f + 0.22f * f), z}, {w, h * 0.5f, w}, c, &sky));
    }
  }
  b.box("Ground", {0, -0.3f, -30}, {260, 0.6f, 50}, Color::hex(0x6e3a44), &sky).lit = false;
}

}  // namespace

GameObject& buildArena(Engine& engine, ArenaSize size) {
  // The lambda's return type must be spelled out: deduced, it would be a GameObject by value
  // instead of a reference to the root.
  return engine.build([&]() -> GameObject& {
    GameObject& root = engine.createObject("Arena");
    root.setLayer(Layers::Environment);
    Builder b(engine, root);
    buildFloor(b, size);
    buildFence(b, size);
    buildGatehouse(b, "WallLeft", size.halfLength, 1, size);
    buildGatehouse(b, "WallRight", -size.halfLength, -1, size);
    buildBackdrop(b);
    return root;
  });
}

// The walls' inner faces lie exactly at the arena's half extents: for L = 9 the left wall is
// centred at 9.5, is 1 thick and begins at 9. The extra 2 in the lengths makes the walls overlap
// at the corners, leaving no gap.
void addArenaPhysics(Engine& engine, ArenaSize size) {
  auto block = [&](const char* name, Vec3 centre, Vec3 extent) {
    GameObject& o = engine.createObject(name);
    o.setLayer(Layers::Environment);
    o.transform().localPosition = centre;
    o.addComponent<BoxCollider>().size = extent;
  };
  const float L = size.halfLength, D = size.halfDepth;
  block("Floor", {0, -0.5f, 0}, {2 * L + 2, 1, 2 * D + 2});
  block("WallLeft", {L + 0.5f, 1.5f, 0}, {1, 3, 2 * D + 2});
  block("WallRight", {-L - 0.5f, 1.5f, 0}, {1, 3, 2 * D + 2});
  block("WallBack", {0, 1.5f, -D - 0.5f}, {2 * L + 2, 3, 1});
  block("WallFront", {0, 1.5f, D + 0.5f}, {2 * L + 2, 3, 1});
}

GameObject& finishFightStage(Engine& engine, const std::function<void()>& addPhysics, Color background) {
  PhysicsWorld& world = PhysicsWorld::of(engine);
  // Just these two layer pairs are switched off. Stage colliders belong on Environment, since on
  // Default the fighters would pass through them.
  world.setLayerCollision(Layers::Default, Layers::Player, false);
  world.setLayerCollision(Layers::Default, Layers::Enemy, false);
  return engine.build([&]() -> GameObject& {
    addPhysics();
    GameObject& cameraObject = engine.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    auto& camera = cameraObject.addComponent<Camera>();
    camera.fieldOfView = 38;
    camera.background = background;
    return cameraObject;
  });
}

GameObject& buildFightStage(Engine& engine, ArenaSize size) {
  buildArena(engine, size);
  // Capturing the local `size` by reference works because finishFightStage calls the function
  // before it returns and does not keep it.
  return finishFightStage(engine, [&] { addArenaPhysics(engine, size); }, Color::hex(0xe06a4a));
}

}  // namespace qv::content
