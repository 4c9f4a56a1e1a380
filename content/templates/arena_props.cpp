/*
 * Builds the fight's props, pickups and held weapons as trees of coloured primitive shapes, and
 * registers one build function per template name. The objects refer to each other by template name
 * alone: a prop names its broken copy and the item it may drop, and a weapon names its hand model
 * and its end state. Shared helpers supply the bodies, glow, burst and blinking debris, while the
 * bokken and torch shapes are written once and reused for the lying, held and spent forms. Root
 * origins sit at floor level, so heights in the builders are measured from the floor.
 */
#include "content/templates/arena_props.h"

#include <string>
#include <vector>

#include "game/combat/level/breakable_object.h"
#include "game/combat/level/health_pickup.h"
#include "game/combat/level/weapon_pickup.h"
#include "game/combat/units/flicker_effect.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace qv::content {
namespace {

// The props' colours: pale crate wood and dark timber that stand out on the floor boards,
// terracotta and plaster for the pot, the lanterns' red and gold, health green.
const Color kCrateWood = Color::hex(0xd09a5c);
const Color kCrateWoodTop = Color::hex(0xe6b87a);
const Color kTimberDark = Color::hex(0x3e2616);
const Color kLanternRed = Color::hex(0xdb3a2a);
const Color kClay = Color::hex(0xc0563a);
const Color kClayTop = Color::hex(0xd87048);
const Color kClayDark = Color::hex(0x6a2a1e);
const Color kPlaster = Color::hex(0xe9d6b4);
const Color kGold = Color::hex(0xffd95a);
const Color kGourdGreen = Color::hex(0x3fa34d);
const Color kGourdYellow = Color::hex(0xc8e05a);
const Color kOak = Color::hex(0xe8c48a);
const Color kGripWrap = Color::hex(0x2a1a12);
const Color kFlameOrange = Color::hex(0xff9a3c);
const Color kFlameRed = Color::hex(0xe0482b);
// Stands in for both the timber and the cloth wrap once the torch has burnt out.
const Color kCharcoal = Color::hex(0x2e2420);

/// One shape on a child object of `parent`, at a local position and turn.
MeshRenderer& shape(GameObject& parent, const char* name, MeshShape kind, Vec3 position, Vec3 size, Color color,
                    Quat rotation = {}) {
  // The new object hangs under the parent, so the position, turn and scale of a model object carry
  // all its shapes along. The renderer is returned rather than the object, which lets callers go
  // on to set the top colour, lighting or blob shadow.
  GameObject& o = parent.engine().createObject(name, &parent.transform());
  o.transform().localPosition = position;
  o.transform().localRotation = rotation;
  return o.addComponent<MeshRenderer>(kind, size, color);
}

Quat turn(float xDeg, float yDeg, float zDeg) { return Quat::euler(xDeg, yDeg, zDeg); }

/// A body that falls and lands: pickups popped out of a prop, broken weapon ends.
void addFallingBody(GameObject& o, float mass) {
  auto& body = o.addComponent<Rigidbody>();
  body.mass = mass;
  // Without this the body could tip over as it lands, and the flat glow and the laid-out model
  // would tip with it.
  body.freezeRotation = true;
}

/// The soft gold ring under every pickup, so that it reads as something to take.
void addPickupGlow(GameObject& root) {
  // Lifted slightly so the disc does not coincide with the floor. It hangs on the root, not on the
  // model, so a model's tilt or scale leaves the ring flat and at its own size.
  auto& glow = shape(root, "Glow", MeshShape::Disc, {0, 0.015f, 0}, {0.9f, 1, 0.9f}, kGold.withAlpha(0.35f));
  glow.lit = false;
}

/// A puff of the prop's colour where it burst.
void addBurst(GameObject& root, Color color) {
  ParticleEffect::Style chips;
  chips.count = 12;
  chips.lifetime = 0.5f;
  // Each chip gets a speed between 2 and 4.5, and the strong downward pull brings it back within
  // its half second of life. The end colour keeps the hue and drops only the alpha, so chips fade
  // out instead of changing colour.
  chips.speedMin = 2;
  chips.speedMax = 4.5f;
  chips.spreadDegrees = 70;
  chips.gravity = {0, -12, 0};
  chips.drag = 2;
  chips.sizeStart = 0.09f;
  chips.sizeEnd = 0.05f;
  chips.colorStart = color;
  chips.colorEnd = color.withAlpha(0);
  chips.additive = false;
  chips.spawnRadius = 0.2f;
  // Starts from the shared dust style and changes only the count and the spread. One component
  // then plays both styles together.
  ParticleEffect::Style dust = effects::dust();
  dust.count = 14;
  dust.spawnRadius = 0.3f;
  GameObject& o = root.engine().createObject("Burst", &root.transform());
  o.transform().localPosition = {0, 0.3f, 0};
  o.addComponent<ParticleEffect>(std::vector<ParticleEffect::Style>{chips, dust});
}

/// Debris lies a while, blinks and is gone.
void fadeOut(GameObject& root, GameObject& pieces, float lie) {
  // The wait and the one-second blink add up: debris with a lie of 2.5 is gone after about 3.5
  // seconds, a weapon's end with 1.5 after about 2.5. The effect sits on the root, but only the
  // pieces are listed to blink, so the burst or smoke beside them is left alone. Chips live 0.5
  // seconds and are over well before the blinking starts.
  auto& flicker = root.addComponent<FlickerEffect>();
  flicker.pauzeBeforeStart = lie;
  flicker.Duration = 1.0f;
  flicker.DestroyOnFinish = true;
  flicker.GFX = {&pieces};
}

// The hit shared by the hand weapons. Reach, timing and animation are the same for both, so a
// weapon differs only in its damage, its sound and whether it knocks the target down.
DamageObject weaponHit(int damage, const char* hitSFX, bool knockDown) {
  DamageObject d(damage);
  d.animTrigger = "UseWeapon";
  d.duration = 0.6f;
  d.hitSFX = hitSFX;
  d.knockDown = knockDown;
  d.CollSize = 1.1f;
  d.collDistance = 1.0f;
  d.collHeight = 1.1f;
  return d;
}

// ---------------------------------------------------------------------------------------------
// Pickups

GameObject& buildHealthGourd(Engine& e) {
  GameObject& root = e.createObject(std::string(kHealthGourdTemplate));
  auto& pickup = root.addComponent<HealthPickup>();
  pickup.RestoreHP = 5;
  pickup.pickupSFX = prop_sounds::kHeal;
  pickup.pickupEffect = kPickupEffectTemplate;
  addFallingBody(root, 0.5f);
  auto& collider = root.addComponent<SphereCollider>();
  // Fitted to the belly after the model's scale: 0.3 wide times 1.3 is 0.39 across, and its centre
  // at 0.15 times 1.3 is 0.195 high. Changing the scale below means changing this sphere too. With
  // the centre as high as the radius, the sphere rests exactly on the root's floor level.
  collider.radius = 0.2f;
  collider.center = {0, 0.2f, 0};
  collider.friction = 1;

  GameObject& model = e.createObject("Model", &root.transform());
  model.transform().localRotation = turn(0, 0, -12);
  // Scales the offsets between the shapes as well as their sizes, so the gourd grows as a whole
  // from its base.
  model.transform().localScale = Vec3::one() * 1.3f;
  auto& belly = shape(model, "Belly", MeshShape::Sphere, {0, 0.15f, 0}, {0.3f, 0.28f, 0.3f}, kGourdGreen);
  belly.topColor = kGourdYellow;
  belly.blobShadow = 0.22f;
  shape(model, "Waist", MeshShape::Cylinder, {0, 0.31f, 0}, {0.07f, 0.05f, 0.07f}, kLanternRed);
  auto& head = shape(model, "Head", MeshShape::Sphere, {0, 0.39f, 0}, {0.18f, 0.17f, 0.18f}, kGourdGreen);
  head.topColor = kGourdYellow;
  shape(model, "Stopper", MeshShape::Cylinder, {0, 0.5f, 0}, {0.06f, 0.07f, 0.06f}, kCrateWood);
  shape(model, "Tassel", MeshShape::Box, {0.05f, 0.27f, 0.1f}, {0.04f, 0.12f, 0.04f}, kLanternRed, turn(20, 0, 10));
  addPickupGlow(root);
  return root;
}

/// A weapon lying on the floor, across the fighting line, with its hand model and end state.
GameObject& weaponPickup(Engine& e, std::string_view name, Weapon weapon) {
  GameObject& root = e.createObject(std::string(name));
  auto& pickup = root.addComponent<WeaponPickup>();
  // The weapon is taken by value and moved into the pickup, so callers must finish filling it in
  // before they call.
  pickup.weapon = std::move(weapon);
  pickup.SFX = prop_sounds::kPickup;
  pickup.pickupEffect = kPickupEffectTemplate;
  addFallingBody(root, 1.0f);
  auto& collider = root.addComponent<BoxCollider>();
  // Long in x, because both weapons are laid along that axis. The centre is half the height, which
  // puts the underside at the root's origin, and the models are placed above that.
  collider.size = {0.9f, 0.1f, 0.12f};
  collider.center = {0, 0.05f, 0};
  collider.friction = 1;
  addPickupGlow(root);
  return root;
}

/// The bokken's shapes along local +z from its grip at the origin.
void bokkenShapes(GameObject& model, float bladeLength) {
  // Cylinders stand along y, so a quarter turn about x lays them along z. The grip then runs from
  // -0.11 to 0.15, around the point where the fist holds it.
  shape(model, "Grip", MeshShape::Cylinder, {0, 0, 0.02f}, {0.045f, 0.26f, 0.045f}, kGripWrap, turn(90, 0, 0));
  shape(model, "Guard", MeshShape::Cylinder, {0, 0, 0.16f}, {0.11f, 0.02f, 0.11f}, kTimberDark, turn(90, 0, 0));
  // The blade starts at 0.17, where the guard ends, whatever its length. A length of 0.62 puts the
  // centre at 0.48 and the tip at 0.79; the broken one, 0.22 long, ends at 0.39.
  shape(model, "Blade", MeshShape::Box, {0, 0, 0.17f + bladeLength / 2}, {0.035f, 0.05f, bladeLength}, kOak);
}

GameObject& buildBokkenPickup(Engine& e) {
  Weapon w;
  w.weaponName = "Bokken";
  w.playerHandPrefab = kBokkenHandTemplate;
  w.WeaponEndState = kBokkenBrokenTemplate;
  w.timesToUse = 3;
  // Wear counts on hits, so a miss costs nothing. Three hits of 4 give the same 12 damage as the
  // torch's four uses of 3 if they all land.
  w.degenerateType = DEGENERATETYPE::DEGENERATEONHIT;
  w.damageObject = weaponHit(4, "kick_hit_2", false);
  w.useSound = "whoosh_2";
  w.breakSound = prop_sounds::kWoodSnap;
  GameObject& root = weaponPickup(e, kBokkenPickupTemplate, std::move(w));
  GameObject& model = e.createObject("Model", &root.transform());
  // The grip is shifted to +x because the shapes are not centred on it: the bokken reaches from x
  // 0.41 to -0.49, close to the collider's 0.45 on either side.
  model.transform().localPosition = {0.3f, 0.035f, 0};
  model.transform().localRotation = turn(0, -90, 0) * turn(0, 0, 90);  // +z along world -x, lying flat
  bokkenShapes(model, 0.62f);
  return root;
}

// The held copy has no body or collider, since it is carried along by the hand. Its blade length
// has to match the pickup's, or the weapon would change size when taken up.
GameObject& buildBokkenHand(Engine& e) {
  GameObject& root = e.createObject(std::string(kBokkenHandTemplate));
  GameObject& model = e.createObject("Model", &root.transform());
  // Shifts the model relative to the hand so that the grip's middle, not its edge, meets the fist.
  model.transform().localPosition = {0, -0.05f, 0};
  // Pointing ahead of the fist and a little up, towards the opponent.
  model.transform().localRotation = turn(25, 180, 0);
  bokkenShapes(model, 0.62f);
  return root;
}

GameObject& buildBokkenBroken(Engine& e) {
  GameObject& root = e.createObject(std::string(kBokkenBrokenTemplate));
  addFallingBody(root, 0.5f);
  auto& collider = root.addComponent<BoxCollider>();
  collider.size = {0.3f, 0.06f, 0.1f};
  collider.center = {0, 0.03f, 0};
  GameObject& pieces = e.createObject("Pieces", &root.transform());
  GameObject& hilt = e.createObject("Hilt", &pieces.transform());
  hilt.transform().localPosition = {0, 0.03f, 0};
  hilt.transform().localRotation = turn(0, -80, 90);
  // The stub keeps 0.22 of the blade; the splinter's 0.28 and the chip's 0.08 make up most of the
  // remaining 0.62, so the pieces still read as the same sword.
  bokkenShapes(hilt, 0.22f);
  shape(pieces, "Splinter", MeshShape::Box, {-0.35f, 0.02f, 0.12f}, {0.28f, 0.035f, 0.05f}, kOak, turn(0, 30, 0));
  shape(pieces, "Chip", MeshShape::Box, {-0.1f, 0.015f, -0.12f}, {0.08f, 0.02f, 0.03f}, kOak, turn(0, -50, 0));
  addBurst(root, kOak);
  fadeOut(root, pieces, 1.5f);
  return root;
}

/// The torch's shapes along local +z from its grip at the origin; `burning` adds the flame.
void torchShapes(GameObject& model, bool burning) {
  // The handle runs from -0.13 to 0.37 and the wrap from 0.335 to 0.465, overlapping so that no
  // gap shows between them. Both shapes stay in the burnt torch and only change colour.
  shape(model, "Handle", MeshShape::Cylinder, {0, 0, 0.12f}, {0.05f, 0.5f, 0.05f}, burning ? kTimberDark : kCharcoal,
        turn(90, 0, 0));
  shape(model, "Wrap", MeshShape::Cylinder, {0, 0, 0.4f}, {0.085f, 0.13f, 0.085f}, burning ? kPlaster : kCharcoal,
        turn(90, 0, 0));
  if (!burning) return;
  // The cone begins at 0.44, a little inside the wrap, and its tip reaches 0.68. Both flame cones
  // are unlit, so they keep their full colour whatever the scene's light.
  auto& outer = shape(model, "Flame", MeshShape::Cone, {0, 0, 0.56f}, {0.15f, 0.24f, 0.15f}, kFlameRed, turn(90, 0, 0));
  outer.topColor = kFlameOrange;
  outer.lit = false;
  auto& inner = shape(model, "Core", MeshShape::Cone, {0, 0, 0.53f}, {0.08f, 0.15f, 0.08f}, kFlameOrange, turn(90, 0, 0));
  inner.topColor = kGold;
  inner.lit = false;
}

GameObject& buildTorchPickup(Engine& e) {
  Weapon w;
  w.weaponName = "Torch";
  w.playerHandPrefab = kTorchHandTemplate;
  w.WeaponEndState = kTorchBurntOutTemplate;
  w.timesToUse = 4;
  // Unlike the bokken, each swing costs a use even when it misses. In return the torch knocks its
  // target down.
  w.degenerateType = DEGENERATETYPE::DEGENERATEONUSE;
  w.damageObject = weaponHit(3, "punch_hit_2", true);
  w.useSound = "whoosh_2";
  w.breakSound = prop_sounds::kTorchOut;
  GameObject& root = weaponPickup(e, kTorchPickupTemplate, std::move(w));
  GameObject& model = e.createObject("Model", &root.transform());
  // Propped on its wrapped head so the flame stands clear of the floor.
  model.transform().localPosition = {0.18f, 0.05f, 0};
  // The right-hand turn applies first: the torch is tilted by 8 degrees about its own x axis, then
  // swung round to lie along the fighting line. Swapping the two would tilt it about the wrong
  // axis.
  model.transform().localRotation = turn(0, -90, 0) * turn(-8, 0, 0);
  torchShapes(model, true);
  return root;
}

GameObject& buildTorchHand(Engine& e) {
  GameObject& root = e.createObject(std::string(kTorchHandTemplate));
  GameObject& model = e.createObject("Model", &root.transform());
  // Held up and ahead, flame high.
  model.transform().localPosition = {0, -0.05f, 0};
  // The half turn about y brings the shapes, built along +z, round to the hand's -z side, as for
  // the bokken. The turn about x is twice the bokken's 25 degrees, which holds the torch more
  // steeply.
  model.transform().localRotation = turn(50, 180, 0);
  torchShapes(model, true);
  return root;
}

GameObject& buildTorchBurntOut(Engine& e) {
  GameObject& root = e.createObject(std::string(kTorchBurntOutTemplate));
  addFallingBody(root, 0.5f);
  auto& collider = root.addComponent<BoxCollider>();
  collider.size = {0.5f, 0.06f, 0.1f};
  collider.center = {0, 0.03f, 0};
  GameObject& pieces = e.createObject("Pieces", &root.transform());
  GameObject& stick = e.createObject("Stick", &pieces.transform());
  stick.transform().localPosition = {0.2f, 0.03f, 0};
  stick.transform().localRotation = turn(0, -90, 90);
  torchShapes(stick, false);
  ParticleEffect::Style smoke = effects::dust();
  smoke.count = 12;
  smoke.lifetime = 1.2f;
  // Overrides the dust's pull with an upward one, so the smoke rises. Its 1.2 seconds end before
  // the stick begins to blink at 1.5.
  smoke.gravity = {0, 1.2f, 0};
  smoke.colorStart = Color::hex(0x4a4048, 0.55f);
  smoke.colorEnd = Color::hex(0x8a8088, 0);
  GameObject& puff = e.createObject("Smoke", &root.transform());
  // Placed over the charred head: the stick lies towards -x from 0.2 and its wrap is centred 0.4
  // along it, which gives -0.2. Moving the stick means moving the smoke.
  puff.transform().localPosition = {-0.2f, 0.1f, 0};
  puff.addComponent<ParticleEffect>(std::vector<ParticleEffect::Style>{smoke});
  fadeOut(root, pieces, 1.5f);
  return root;
}

GameObject& buildPickupEffect(Engine& e) {
  ParticleEffect::Style ring;
  // A single particle without speed or gravity does not travel; it only grows from 0.4 to 1.0 and
  // fades, which reads as a ring of light opening. The sparkles last 0.7 seconds against its 0.25,
  // so they linger after the flash.
  ring.count = 1;
  ring.lifetime = 0.25f;
  ring.speedMin = ring.speedMax = 0;
  ring.gravity = {};
  ring.sizeStart = 0.4f;
  ring.sizeEnd = 1.0f;
  ring.colorStart = Color::hex(0xfff3c4, 0.9f);
  ring.colorEnd = kGold.withAlpha(0);
  ParticleEffect::Style sparkles;
  sparkles.count = 16;
  sparkles.lifetime = 0.7f;
  sparkles.speedMin = 1.5f;
  sparkles.speedMax = 3.5f;
  sparkles.spreadDegrees = 35;
  sparkles.gravity = {0, -1, 0};
  sparkles.drag = 2.5f;
  sparkles.sizeStart = 0.08f;
  sparkles.sizeEnd = 0.02f;
  sparkles.colorStart = kGold;
  sparkles.colorEnd = Color::hex(0xf5c542, 0);
  sparkles.spawnRadius = 0.25f;
  GameObject& o = e.createObject(std::string(kPickupEffectTemplate));
  o.addComponent<ParticleEffect>(std::vector<ParticleEffect::Style>{ring, sparkles});
  return o;
}

// ---------------------------------------------------------------------------------------------
// Breakable props

/// A prop: a solid static box that breaks at the first hit; the builder puts its whole tree on the
/// layer "DestroyableObject" once its model is in.
GameObject& prop(Engine& e, std::string_view name, Vec3 size, std::string_view hitSFX, std::string_view broken) {
  // No rigid body is added, so the prop stays where it is placed. The broken copy is passed as a
  // template name and must be one that is registered below.
  GameObject& root = e.createObject(std::string(name));
  auto& breakable = root.addComponent<BreakableObject>();
  breakable.hitSFX = hitSFX;
  breakable.destroyedGO = broken;
  // The debris builders rely on this: they scatter their pieces towards -x and leave it to the
  // impact direction to turn the whole copy.
  breakable.orientToImpactDir = true;
  breakable.destroyOnHit = true;
  auto& collider = root.addComponent<BoxCollider>();
  collider.size = size;
  // Raises the box by half its height so that it stands on the root's origin; the crate's 0.7 puts
  // the centre at 0.35.
  collider.center = {0, size.y / 2, 0};
  return root;
}

GameObject& buildWoodenCrate(Engine& e) {
  const float s = 0.7f;
  GameObject& root = prop(e, kWoodenCrateTemplate, {s, s, s}, prop_sounds::kCrateBreak, kWoodenCrateBrokenTemplate);
  // The dereference is sound because prop() has just added this component.
  auto& breakable = *root.getComponent<BreakableObject>();
  breakable.spawnItem = kHealthGourdTemplate;
  breakable.spawnChance = 50;
  GameObject& model = e.createObject("Model", &root.transform());
  model.transform().localRotation = turn(0, 8, 0);
  // Smaller than the collider by 0.02 on each side, so the frame, which is flush with the
  // collider, stands out from the boards.
  auto& body = shape(model, "Body", MeshShape::Box, {0, s / 2, 0}, {s - 0.04f, s - 0.04f, s - 0.04f}, kCrateWood);
  body.topColor = kCrateWoodTop;
  body.blobShadow = 0.55f;
  // A dark frame on every edge, a brace across the front and a red paper seal.
  const float h = s / 2, edge = 0.07f;
  // Half an edge inwards from each corner, so the outer faces of the posts line up with the box:
  // 0.315 plus 0.035 is 0.35.
  for (float x : {-h + edge / 2, h - edge / 2})
    for (float z : {-h + edge / 2, h - edge / 2})
      shape(model, "Post", MeshShape::Box, {x, h, z}, {edge, s, edge}, kTimberDark);
  // Once for the bottom and once for the top, at heights 0.035 and 0.665, so the rails end level
  // with the floor and with the crate's top.
  for (float y : {edge / 2, s - edge / 2}) {
    shape(model, "RailX", MeshShape::Box, {0, y, h - edge / 2}, {s, edge, edge}, kTimberDark);
    shape(model, "RailX", MeshShape::Box, {0, y, -h + edge / 2}, {s, edge, edge}, kTimberDark);
    shape(model, "RailZ", MeshShape::Box, {h - edge / 2, y, 0}, {edge, edge, s}, kTimberDark);
    shape(model, "RailZ", MeshShape::Box, {-h + edge / 2, y, 0}, {edge, edge, s}, kTimberDark);
  }
  // About 0.756 long, which at 45 degrees spans roughly 0.53 each way and so fills the 0.56
  // opening between the posts. Its front face lies at z 0.355, just ahead of the frame's 0.35.
  shape(model, "Brace", MeshShape::Box, {0, h, h - 0.01f}, {0.8f * s * 1.35f, 0.06f, 0.03f}, kTimberDark, turn(0, 0, 45));
  // The seal's back face is at z 0.357, in front of the brace's 0.355, so the two do not flicker
  // where they cross.
  shape(model, "Seal", MeshShape::Box, {0.12f, h + 0.12f, h + 0.012f}, {0.16f, 0.22f, 0.01f}, kLanternRed);
  // Has to stay after the last shape: the call covers the tree as it stands at this point.
  root.setLayerRecursively(Layers::DestroyableObject);
  return root;
}

// The pieces have neither body nor collider. They are laid out by hand as already fallen, close to
// the floor, and nobody can bump into them.
GameObject& buildWoodenCrateBroken(Engine& e) {
  GameObject& root = e.createObject(std::string(kWoodenCrateBrokenTemplate));
  GameObject& pieces = e.createObject("Pieces", &root.transform());
  // The planks lie towards -x: turned by the side of the blow, they fall away from it.
  struct Plank {
    Vec3 at;
    Vec3 size;
    Quat turn;
    Color color;
  };
  // Five of the seven pieces lie at negative x and two stay near the origin, so the heap still
  // marks where the crate stood. The struct's own turn member hides the function of that name only
  // inside the struct, so the initialisers here still call the function.
  const Plank planks[] = {
      {{-0.15f, 0.04f, 0.05f}, {0.66f, 0.05f, 0.16f}, turn(0, 12, 4), kCrateWood},
      {{-0.55f, 0.03f, -0.2f}, {0.6f, 0.05f, 0.15f}, turn(0, -28, 0), kCrateWoodTop},
      {{-0.75f, 0.03f, 0.3f}, {0.5f, 0.05f, 0.15f}, turn(0, 50, 0), kCrateWood},
      {{0.2f, 0.1f, -0.15f}, {0.07f, 0.5f, 0.07f}, turn(0, 0, -70), kTimberDark},
      {{-0.35f, 0.04f, 0.35f}, {0.07f, 0.07f, 0.6f}, turn(0, 20, 0), kTimberDark},
      {{0.1f, 0.12f, 0.1f}, {0.4f, 0.05f, 0.15f}, turn(0, -10, 25), kCrateWoodTop},
      {{-0.95f, 0.02f, -0.05f}, {0.14f, 0.03f, 0.12f}, turn(0, 35, 0), kLanternRed},
  };
  for (const Plank& p : planks) shape(pieces, "Plank", MeshShape::Box, p.at, p.size, p.color, p.turn);
  addBurst(root, kCrateWood);
  fadeOut(root, pieces, 2.5f);
  return root;
}

GameObject& buildClayPot(Engine& e) {
  GameObject& root = prop(e, kClayPotTemplate, {0.55f, 0.7f, 0.55f}, prop_sounds::kPotBreak, kClayPotBrokenTemplate);
  auto& breakable = *root.getComponent<BreakableObject>();
  breakable.spawnItem = kTorchPickupTemplate;
  breakable.spawnChance = 35;
  GameObject& model = e.createObject("Model", &root.transform());
  // The sphere spans 0.02 to 0.58 in height; the foot closes the gap to the floor and the neck
  // starts at 0.55, inside the sphere, so the parts join without a seam.
  auto& belly = shape(model, "Belly", MeshShape::Sphere, {0, 0.3f, 0}, {0.56f, 0.56f, 0.56f}, kClay);
  belly.topColor = kClayTop;
  belly.blobShadow = 0.4f;
  shape(model, "Foot", MeshShape::Cylinder, {0, 0.04f, 0}, {0.3f, 0.08f, 0.3f}, kClayDark);
  // Slightly wider than the belly's 0.56, so the band shows all the way round instead of sinking
  // into the clay.
  shape(model, "Band", MeshShape::Cylinder, {0, 0.36f, 0}, {0.57f, 0.06f, 0.57f}, kPlaster);
  shape(model, "Neck", MeshShape::Cylinder, {0, 0.6f, 0}, {0.24f, 0.1f, 0.24f}, kClay);
  shape(model, "Rim", MeshShape::Cylinder, {0, 0.665f, 0}, {0.3f, 0.04f, 0.3f}, kClayDark);
  shape(model, "Cloth", MeshShape::Sphere, {0, 0.69f, 0}, {0.26f, 0.08f, 0.26f}, kPlaster);
  shape(model, "Cord", MeshShape::Cylinder, {0, 0.64f, 0}, {0.255f, 0.025f, 0.255f}, kLanternRed);
  root.setLayerRecursively(Layers::DestroyableObject);
  return root;
}

GameObject& buildClayPotBroken(Engine& e) {
  GameObject& root = e.createObject(std::string(kClayPotBrokenTemplate));
  GameObject& pieces = e.createObject("Pieces", &root.transform());
  shape(pieces, "Foot", MeshShape::Cylinder, {0.05f, 0.05f, 0}, {0.32f, 0.1f, 0.32f}, kClayDark);
  // Curved shards, flung towards -x (away from the blow once turned).
  struct Shard {
    Vec3 at;
    float size;
    Quat turn;
    Color color;
  };
  const Shard shards[] = {
      {{-0.3f, 0.05f, 0.12f}, 0.2f, turn(30, 20, 10), kClay},    {{-0.55f, 0.03f, -0.15f}, 0.16f, turn(-20, 60, 0), kClayTop},
      {{-0.7f, 0.03f, 0.25f}, 0.12f, turn(10, -30, 20), kClay},   {{0.15f, 0.12f, 0.2f}, 0.18f, turn(70, 10, 0), kClay},
      {{-0.2f, 0.04f, -0.3f}, 0.14f, turn(-15, 80, 0), kPlaster}, {{-0.9f, 0.02f, 0.0f}, 0.1f, turn(0, 15, 10), kClayDark},
      {{0.2f, 0.06f, -0.18f}, 0.15f, turn(40, -40, 0), kClayTop},
  };
  // One number sizes a shard: 0.2 gives a piece 0.2 by 0.14. The thickness stays at 0.03, since
  // all shards come from the same wall.
  for (const Shard& s : shards)
    shape(pieces, "Shard", MeshShape::Box, s.at, {s.size, 0.03f, s.size * 0.7f}, s.color, s.turn);
  shape(pieces, "Cloth", MeshShape::Sphere, {-0.45f, 0.02f, 0.4f}, {0.26f, 0.04f, 0.22f}, kPlaster);
  addBurst(root, kClay);
  fadeOut(root, pieces, 2.5f);
  return root;
}

}  // namespace

// Must run before anything asks for these templates by name. The order of the entries carries no
// meaning, as the templates refer to one another only by name.
void registerArenaProps(Engine& engine) {
  struct Entry {
    std::string_view name;
    GameObject& (*build)(Engine&);
  };
  const Entry entries[] = {
      {kHealthGourdTemplate, buildHealthGourd},
      {kBokkenPickupTemplate, buildBokkenPickup},
      {kBokkenHandTemplate, buildBokkenHand},
      {kBokkenBrokenTemplate, buildBokkenBroken},
      {kTorchPickupTemplate, buildTorchPickup},
      {kTorchHandTemplate, buildTorchHand},
      {kTorchBurntOutTemplate, buildTorchBurntOut},
      {kWoodenCrateTemplate, buildWoodenCrate},
      {kWoodenCrateBrokenTemplate, buildWoodenCrateBroken},
      {kClayPotTemplate, buildClayPot},
      {kClayPotBrokenTemplate, buildClayPotBroken},
      {kPickupEffectTemplate, buildPickupEffect},
  };
  // The names are copied into strings and the builders are plain functions, so nothing registered
  // here depends on the local table after the call returns. A new template needs its entry in this
  // table as well as its builder.
  for (const Entry& entry : entries) engine.registerTemplate(std::string(entry.name), entry.build);
}

}  // namespace qv::content
