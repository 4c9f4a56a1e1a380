#include "content/scenes/showcase_fighter.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qv::content {
namespace {

constexpr Color kNone = Color::hex(0, 0);
const Color kEyes = Color::hex(0x20140e);

/// The turn that takes +y onto `dir`.
Quat alongY(Vec3 dir) {
  Vec3 d = dir.normalized();
  if (d.sqrLength() == 0) return {};
  Vec3 axis = cross(Vec3::up(), d);
  float c = std::clamp(dot(Vec3::up(), d), -1.0f, 1.0f);
  if (axis.length() < 1e-5f) return c > 0 ? Quat{} : Quat::axisAngle(Vec3::right(), 180);
  return Quat::axisAngle(axis, std::acos(c) * 180.0f / 3.14159265f);
}

Color pick(Color wanted, Color fallback) { return wanted.a > 0 ? wanted : fallback; }

class Dresser {
 public:
  Dresser(const BuiltRig& rig, const FighterLook& look) : rig_(rig), look_(look) {}

  const RigBone* bone(std::string_view name) const {
    for (const RigBone& b : rig_.bones)
      if (b.name == name) return &b;
    return nullptr;
  }
  MeshRenderer* put(std::string_view boneName, MeshShape shape, Vec3 size, Vec3 center, Color color,
                    Quat rotation = {}) {
    Transform* t = rig_.bone(boneName);
    if (!t || color.a <= 0) return nullptr;
    auto& r = t->gameObject().addComponent<MeshRenderer>(shape, size, color);
    r.center = center;
    r.rotation = rotation;
    return &r;
  }
  /// A limb from the joint to the bone's tip, its caps overlapping the next joint a little.
  MeshRenderer* limb(std::string_view boneName, Color color, float girth = 1) {
    const RigBone* b = bone(boneName);
    if (!b) return nullptr;
    const float r = b->radius * girth;
    return put(boneName, MeshShape::Capsule, {2 * r, b->tip.length() + r, 2 * r}, b->tip * 0.5f, color,
               alongY(b->tip));
  }
  /// A ring around a limb at a fraction of its length: a cuff, a wrap, a trouser hem.
  void ring(std::string_view boneName, float at, float height, float girth, Color color) {
    const RigBone* b = bone(boneName);
    if (!b) return;
    const float r = b->radius * girth;
    put(boneName, MeshShape::Cylinder, {2 * r, height, 2 * r}, b->tip * at, color, alongY(b->tip));
  }

  void torso() {
    const RigBone* hips = bone("Hips");
    const RigBone* spine = bone("Spine");
    const RigBone* chest = bone("Chest");
    const RigBone* shoulder = bone("UpperArmL");
    if (!hips || !spine || !chest) return;
    // The chest reaches the shoulder joints, so that broad builds get a broad chest.
    const float chestWidth = std::max(2 * chest->radius * 1.3f, shoulder ? 2 * std::fabs(shoulder->offset.x) + 0.06f : 0.0f);
    auto* pelvis = put("Hips", MeshShape::Box, {2 * hips->radius * 1.2f, hips->tip.y + 0.07f, 2 * hips->radius * 0.82f},
                       {0, hips->tip.y * 0.35f, 0}, look_.trousers);
    if (pelvis) pelvis->blobShadow = 0.6f;
    put("Spine", MeshShape::Box, {2 * spine->radius * 1.15f, spine->tip.y + 0.05f, 2 * spine->radius * 0.8f},
        {0, spine->tip.y * 0.5f, 0}, look_.topShade);
    if (auto* body = put("Chest", MeshShape::Box, {chestWidth, chest->tip.y + 0.05f, 2 * chest->radius * 0.8f},
                         {0, chest->tip.y * 0.5f, 0}, look_.topShade))
      body->topColor = look_.top;
    if (look_.belt.a > 0) {
      put("Hips", MeshShape::Box, {2 * hips->radius * 1.28f, 0.07f, 2 * hips->radius * 0.9f},
          {0, hips->tip.y * 0.85f, 0}, look_.belt);
      put("Hips", MeshShape::Box, {0.06f, 0.15f, 0.035f}, {0.07f, hips->tip.y * 0.55f, hips->radius * 0.9f},
          look_.belt);
    }
    if (look_.robe)
      put("Hips", MeshShape::Cylinder, {2 * hips->radius * 1.45f, 0.34f, 2 * hips->radius * 1.05f}, {0, -0.12f, 0},
          look_.top);
    const float front = chest->radius * 0.8f + 0.002f;
    if (look_.lapels) {
      for (float side : {-1.0f, 1.0f})
        put("Chest", MeshShape::Box, {0.055f, chest->tip.y * 1.05f, 0.02f}, {0.045f * side, chest->tip.y * 0.55f, front},
            look_.topShade, Quat::axisAngle(Vec3::forward(), 26 * side));
      put("Chest", MeshShape::Box, {0.08f, 0.09f, 0.02f}, {0, chest->tip.y * 0.9f, front - 0.004f}, look_.skin);
    }
  }

  void head() {
    const RigBone* neck = bone("Neck");
    const RigBone* head = bone("Head");
    if (!neck || !head) return;
    put("Neck", MeshShape::Cylinder, {2 * neck->radius * 1.3f, neck->tip.y + 0.04f, 2 * neck->radius * 1.3f},
        {0, neck->tip.y * 0.45f, 0}, look_.skin);
    const float r = head->radius, h = head->tip.y;
    put("Head", MeshShape::Sphere, {2 * r, h * 1.12f, 2 * r * 1.08f}, {0, h * 0.5f, 0.005f}, look_.skin);
    for (float side : {-1.0f, 1.0f})
      put("Head", MeshShape::Box, {0.028f, 0.02f, 0.01f}, {0.042f * side, h * 0.52f, r * 1.04f}, kEyes);
    switch (look_.hairStyle) {
      case FighterLook::Hair::Bald:
        break;
      case FighterLook::Hair::Hood:
        put("Head", MeshShape::Sphere, {2 * r * 1.22f, h * 1.2f, 2 * r * 1.25f}, {0, h * 0.6f, -0.03f}, look_.top);
        put("Neck", MeshShape::Cylinder, {2 * r * 1.25f, 0.09f, 2 * r * 1.15f}, {0, 0.0f, -0.01f}, look_.topShade);
        break;
      case FighterLook::Hair::Short:
      case FighterLook::Hair::Ponytail:
      case FighterLook::Hair::Topknot:
        put("Head", MeshShape::Sphere, {2 * r * 1.07f, h * 0.72f, 2 * r * 1.12f}, {0, h * 0.74f, -0.012f}, look_.hair);
        if (look_.hairStyle == FighterLook::Hair::Ponytail)
          put("Head", MeshShape::Capsule, {0.07f, 0.26f, 0.07f}, {0, h * 0.45f, -r * 1.1f}, look_.hair,
              Quat::axisAngle(Vec3::right(), -18));
        if (look_.hairStyle == FighterLook::Hair::Topknot)
          put("Head", MeshShape::Sphere, {0.08f, 0.08f, 0.08f}, {0, h * 1.08f, -0.02f}, look_.hair);
        break;
    }
    if (look_.band.a > 0) {
      put("Head", MeshShape::Cylinder, {2 * r * 1.1f, 0.04f, 2 * r * 1.15f}, {0, h * 0.68f, 0}, look_.band);
      put("Head", MeshShape::Box, {0.035f, 0.15f, 0.025f}, {0.03f, h * 0.45f, -r * 1.12f}, look_.band,
          Quat::axisAngle(Vec3::right(), 25));
    }
    if (look_.beard)
      put("Head", MeshShape::Sphere, {r * 1.2f, h * 0.42f, r * 0.9f}, {0, h * 0.12f, r * 0.62f}, look_.hair);
  }

  void arm(const char* side) {
    const std::string s = side;
    const bool upperCovered = look_.sleeves != FighterLook::Sleeves::None;
    const bool lowerCovered = look_.sleeves == FighterLook::Sleeves::Long;
    const Color upper = upperCovered ? look_.top : look_.skin;
    if (const RigBone* b = bone("UpperArm" + s))
      put("UpperArm" + s, MeshShape::Sphere, Vec3::one() * (b->radius * 2.7f), {0, -0.01f, 0}, upper);
    limb("UpperArm" + s, upper, 1.3f);
    if (look_.sleeves == FighterLook::Sleeves::Short) ring("UpperArm" + s, 0.95f, 0.06f, 1.45f, look_.topShade);
    limb("LowerArm" + s, lowerCovered ? look_.top : look_.skin, lowerCovered ? 1.3f : 1.15f);
    if (look_.wraps.a > 0) ring("LowerArm" + s, 0.8f, 0.1f, 1.35f, look_.wraps);
    if (const RigBone* hand = bone("Hand" + s))
      put("Hand" + s, MeshShape::Sphere, {hand->radius * 2.3f, hand->radius * 2.4f, hand->radius * 2.5f},
          hand->tip * 0.45f, pick(look_.wraps, look_.skin));
  }

  void leg(const char* side) {
    const std::string s = side;
    limb("UpperLeg" + s, look_.trousers, 1.3f);
    limb("LowerLeg" + s, look_.trousers, 1.25f);
    ring("LowerLeg" + s, 0.92f, 0.05f, 1.4f, look_.feet.a > 0 ? look_.feet : look_.trousers);
    if (const RigBone* foot = bone("Foot" + s))
      put("Foot" + s, MeshShape::Box, {foot->radius * 2.3f, 0.07f, foot->tip.z + foot->radius * 1.6f},
          {0, -0.035f, foot->tip.z * 0.42f}, pick(look_.feet, look_.skin));
  }

 private:
  const BuiltRig& rig_;
  const FighterLook& look_;
};

FighterLook gi(std::uint32_t top, std::uint32_t shade, std::uint32_t trousers, std::uint32_t belt, std::uint32_t skin,
               std::uint32_t hair) {
  FighterLook l;
  l.top = Color::hex(top);
  l.topShade = Color::hex(shade);
  l.trousers = Color::hex(trousers);
  l.belt = Color::hex(belt);
  l.skin = Color::hex(skin);
  l.hair = Color::hex(hair);
  l.band = l.wraps = l.feet = kNone;
  return l;
}

}  // namespace

FighterLook fighterLook(std::string_view name) {
  using Hair = FighterLook::Hair;
  using Sleeves = FighterLook::Sleeves;
  static const std::map<std::string, FighterLook, std::less<>> looks = [] {
    std::map<std::string, FighterLook, std::less<>> m;
    // The player's side.
    m["Kai"] = gi(0xf4f1ea, 0xc9cdd8, 0xeceae4, 0x2a6fdb, 0xe2a878, 0x2a1c14);
    auto& mira = m["Mira"] = gi(0x1fa39c, 0x137570, 0x2c3a4e, 0xe8d5b0, 0xf0c29a, 0x3a2418);
    mira.hairStyle = Hair::Ponytail;
    mira.sleeves = Sleeves::None;
    mira.lapels = false;
    auto& bo = m["Bo"] = gi(0xff8a2a, 0xc9621a, 0x4a3a2a, 0x2a1c14, 0xc98a5e, 0x2a1c14);
    bo.hairStyle = Hair::Bald;
    bo.sleeves = Sleeves::None;
    bo.lapels = false;
    auto& suri = m["Suri"] = gi(0x7040a8, 0x4a2878, 0x5a3090, 0xe0b040, 0xe6b48a, 0x1a1018);
    suri.hairStyle = Hair::Topknot;
    suri.sleeves = Sleeves::Long;
    suri.robe = true;
    auto& dax = m["Dax"] = gi(0x8a8f98, 0x5e636c, 0x2e3440, 0, 0xb07850, 0x1a1410);
    dax.belt = kNone;
    dax.hairStyle = Hair::Hood;
    dax.sleeves = Sleeves::Long;
    dax.wraps = Color::hex(0xf0ece0);
    dax.feet = Color::hex(0x30343c);
    dax.lapels = false;
    auto& yuna = m["Yuna"] = gi(0x2e9e5a, 0x1e7040, 0x1e5a3a, 0xf5c542, 0xf2c8a0, 0x5a2a1a);
    yuna.hairStyle = Hair::Ponytail;
    yuna.band = Color::hex(0xf5c542);
    // The opponents.
    auto& ronin = m["Ronin"] = gi(0xa3203a, 0x6e1426, 0x7a1a2c, 0x1c1416, 0xc98a5e, 0x181012);
    ronin.band = Color::hex(0xf2ede4);
    auto& tank = m["Tank"] = gi(0x8a5a32, 0x5e3c20, 0x4a3220, 0x2a1c14, 0xd09a70, 0x2a1c14);
    tank.hairStyle = Hair::Bald;
    tank.sleeves = Sleeves::None;
    tank.lapels = false;
    auto& viper = m["Viper"] = gi(0x1e2024, 0x3ac060, 0x17181b, 0x3ac060, 0xd8a880, 0x0e0e10);
    viper.band = Color::hex(0x3ac060);
    viper.wraps = Color::hex(0x2a8a48);
    auto& monk = m["Monk"] = gi(0xf0a020, 0xc07a10, 0xe89818, 0x8a3a20, 0xc88a5a, 0x2a1c14);
    monk.hairStyle = Hair::Bald;
    monk.robe = true;
    monk.lapels = false;
    auto& shade = m["Shade"] = gi(0x26262c, 0x16161a, 0x1c1c20, 0, 0xb88a6a, 0x101012);
    shade.belt = kNone;
    shade.hairStyle = Hair::Hood;
    shade.sleeves = Sleeves::Long;
    shade.wraps = Color::hex(0x3a3a42);
    shade.feet = Color::hex(0x141416);
    shade.lapels = false;
    auto& brute = m["Brute"] = gi(0xc0302a, 0x8a2018, 0x3a2a2a, 0x1a1a1a, 0xb87a52, 0x1a1212);
    brute.hairStyle = Hair::Bald;
    brute.sleeves = Sleeves::None;
    brute.lapels = false;
    auto& kestrel = m["Kestrel"] = gi(0xeceef2, 0x8a8e96, 0x8a8e96, 0x4a4e56, 0xe8b890, 0x2a2a30);
    kestrel.band = Color::hex(0x8a8e96);
    auto& master = m["Grandmaster"] = gi(0xe0b040, 0x1a1618, 0x1a1618, 0x1a1618, 0xd8a070, 0xeeeeee);
    master.hairStyle = Hair::Topknot;
    master.sleeves = Sleeves::Long;
    master.beard = true;
    return m;
  }();
  auto it = looks.find(name);
  return it != looks.end() ? it->second : gi(0xb8b8b8, 0x8a8a8a, 0x9a9a9a, 0x3a3a3a, 0xd8a880, 0x2a2a2a);
}

void dressFighter(const BuiltRig& rig, const FighterLook& look) {
  Dresser d(rig, look);
  d.torso();
  d.head();
  d.arm("L");
  d.arm("R");
  d.leg("L");
  d.leg("R");
}

GameObject* buildShowFighter(Engine& engine, const FighterAnimation& content, const std::string& name) {
  if (!content.rig || !content.controller) return nullptr;
  return &engine.build([&]() -> GameObject& {
    GameObject& root = engine.createObject(name);
    GameObject& model = engine.createObject("Model", &root.transform());
    BuiltRig rig;
    setUpFighterModel(model, content, name, &rig).applyRootMotion = false;
    dressFighter(rig, fighterLook(name));
    return root;
  });
}

}  // namespace qv::content
