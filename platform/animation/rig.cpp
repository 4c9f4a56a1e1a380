#include "platform/animation.h"

namespace qv {

float RigBuild::proportion(std::string_view key) const {
  if (key.empty()) return 1;
  auto it = proportions.find(key);
  return it == proportions.end() ? 1.0f : it->second;
}

int Rig::findBone(std::string_view n) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == n) return static_cast<int>(i);
  return -1;
}

std::vector<RigBone> Rig::layout(const RigBuild& build) const {
  std::vector<RigBone> out = bones;
  for (auto& b : out) {
    b.offset = {b.offset.x * build.proportion(b.offsetScale[0]), b.offset.y * build.proportion(b.offsetScale[1]),
                b.offset.z * build.proportion(b.offsetScale[2])};
    b.tip = b.tip * build.proportion(b.tipScale);
    b.radius *= build.proportion(b.radiusScale);
  }
  // The root stands so that the ground bone's joint is at the clearance: longer legs, higher hips.
  int g = findBone(groundBone);
  if (g > 0) {
    float below = 0;
    for (int i = g; i > 0; i = findBone(out[static_cast<size_t>(i)].parent)) below += out[static_cast<size_t>(i)].offset.y;
    out.front().offset.y = groundClearance - below;
  }
  return out;
}

float Rig::rootPositionScale(const RigBuild& build) const {
  if (bones.empty()) return 1;
  static const RigBuild reference;
  const RigBone ours = layout(build).front(), theirs = layout(reference).front();
  float drop = theirs.offset.y - theirs.radius;
  return drop > 1e-4f ? (ours.offset.y - ours.radius) / drop : 1.0f;
}

Transform* BuiltRig::bone(std::string_view n) const {
  for (size_t i = 0; i < bones.size() && i < transforms.size(); ++i)
    if (bones[i].name == n) return transforms[i];
  return nullptr;
}

BuiltRig buildRig(Engine& engine, Transform& parent, const Rig& rig, const RigBuild& build) {
  BuiltRig out;
  out.bones = rig.layout(build);
  GameObject& root = engine.createObject("Rig", &parent);
  root.setLayer(parent.gameObject().layer());
  root.transform().localRotation = Quat::euler(0, rig.facingYaw, 0);
  root.transform().localScale = Vec3::one() * build.height;
  out.root = &root;
  for (const auto& b : out.bones) {
    Transform* up = &root.transform();
    if (!b.parent.empty())
      for (size_t i = 0; i < out.transforms.size(); ++i)
        if (out.bones[i].name == b.parent) up = out.transforms[i];
    GameObject& o = engine.createObject(b.name, up);
    o.setLayer(root.layer());
    o.transform().localPosition = b.offset;
    out.transforms.push_back(&o.transform());
  }
  return out;
}

const RigBuild* FighterAnimation::build(std::string_view n) const {
  auto it = builds.find(n);
  return it == builds.end() ? nullptr : &it->second;
}

Animator& setUpFighterModel(GameObject& model, const FighterAnimation& content, std::string_view buildName,
                            BuiltRig* rig) {
  static const RigBuild reference{"reference", 1, {}};
  const RigBuild* build = content.build(buildName);
  if (!build) {
    logWarning("No fighter build named '" + std::string(buildName) + "'; " + model.name() + " uses the reference build");
    build = &reference;
  }
  if (content.rig) {
    BuiltRig built = buildRig(model.engine(), model.transform(), *content.rig, *build);
    if (rig) *rig = std::move(built);
  }
  Animator* animator = model.getComponent<Animator>();
  if (!animator) animator = &model.addComponent<Animator>();
  animator->applyRootMotion = true;
  if (content.rig && !content.rig->bones.empty())
    animator->setPositionScale(content.rig->bones.front().name, content.rig->rootPositionScale(*build));
  animator->setController(content.controller);
  return *animator;
}

}  // namespace qv
