// The arena's prop, pickup and weapon templates: each builds, carries the physics it needs on
// the right layer, names templates and sounds that exist, and plays its part when used.
#include "content/templates/arena_props.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "content/templates/combat_templates.h"
#include "game/combat/level/breakable_object.h"
#include "game/combat/level/health_pickup.h"
#include "game/combat/level/weapon_pickup.h"
#include "level_test_support.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

// Builds the arena's templates by name and checks that what they refer to exists. Templates hold
// other templates, sounds and animation triggers as plain names, so a wrong one would show only
// when the item is used in play; the helpers here look those names up in the engine, in the sound
// folder and in the fighters' controller file. The fixture registers the templates before any test
// builds one. The last test follows one crate through a blow, from the break to the removal of its
// pieces.
std::vector<GameObject*> treeOf(GameObject& root) {
  std::vector<GameObject*> out;
  std::function<void(Transform&)> walk = [&](Transform& t) {
    out.push_back(&t.gameObject());
    for (Transform* child : t.children()) walk(*child);
  };
  walk(root.transform());
  return out;
}

size_t renderersIn(GameObject& root) { return root.getComponentsInChildren<MeshRenderer>().size(); }

// Only looks for a file of that name; whether its content can be played is not checked.
bool hasSoundRecipe(const std::string& name) {
  return std::filesystem::exists(std::string(QOVLAN_CONTENT_DIR) + "/sounds/" + name + ".json");
}

/// The trigger parameters of the fighters' animation controller.
std::vector<std::string> fighterTriggers() {
  // Reads the real content file, so a trigger renamed there fails the weapon test below.
  std::ifstream in(std::string(QOVLAN_CONTENT_DIR) + "/animation/fighter.controller.json");
  const auto controller = nlohmann::json::parse(in);
  std::vector<std::string> triggers;
  for (const auto& p : controller.at("parameters"))
    if (p.value("type", "") == "trigger") triggers.push_back(p.at("name"));
  return triggers;
}

class LevelArenaProps : public LevelTest {
 protected:
  LevelArenaProps() { content::registerCombatTemplates(engine); }
  // When the template is unknown the failure is recorded and an empty object is returned, so that
  // the caller can go on with a valid reference instead of a null one.
  GameObject& make(std::string_view name, Vec3 at = {}) {
    GameObject* o = engine.instantiate(name, at, Quat{});
    EXPECT_NE(o, nullptr) << name;
    return o ? *o : engine.createObject("missing");
  }
};

TEST_F(LevelArenaProps, EveryTemplateBuildsQuietlyIntoSomethingToSee) {
  // Created before the first template is built, so that messages logged during building are
  // counted as well.
  LogCapture logs;
  for (std::string_view name :
       {content::kHealthGourdTemplate, content::kBokkenPickupTemplate, content::kBokkenHandTemplate,
        content::kBokkenBrokenTemplate, content::kTorchPickupTemplate, content::kTorchHandTemplate,
        content::kTorchBurntOutTemplate, content::kWoodenCrateTemplate, content::kWoodenCrateBrokenTemplate,
        content::kClayPotTemplate, content::kClayPotBrokenTemplate}) {
    SCOPED_TRACE(name);
    GameObject& o = make(name);
    EXPECT_EQ(o.name(), name);
    EXPECT_GE(renderersIn(o), 2u);
  }
  // The effect is judged by its particle component, not by a number of meshes.
  EXPECT_NE(make(content::kPickupEffectTemplate).getComponent<ParticleEffect>(), nullptr);
  // Components that start with the next frame get the chance to complain before the logs are
  // counted.
  frames(2);
  EXPECT_EQ(logs.count(LogLevel::Warning), 0u);
  EXPECT_EQ(logs.count(LogLevel::Error), 0u);
}

TEST_F(LevelArenaProps, PropsAreSolidStaticBoxesOnTheDestroyableLayerThatBreakIntoTemplatesThatExist) {
  for (std::string_view name : {content::kWoodenCrateTemplate, content::kClayPotTemplate}) {
    SCOPED_TRACE(name);
    GameObject& o = make(name);
    // Each part is checked, not just the root, because every object carries a layer of its own.
    for (GameObject* part : treeOf(o)) EXPECT_EQ(part->layer(), Layers::DestroyableObject) << part->name();
    auto* box = o.getComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isTrigger);
    // Without a body the prop is static: it blocks the way but is neither pushed nor pulled down.
    EXPECT_EQ(o.getComponent<Rigidbody>(), nullptr);
    // The small margin allows for rounding in a box whose underside lies at y = 0.
    EXPECT_GT(box->bounds().min().y, -0.01f);  // stands on the floor
    auto* prop = o.getComponent<BreakableObject>();
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(prop->destroyOnHit);
    // The prop keeps only the names of its broken form and of the item it drops, so both must be
    // known to the engine.
    EXPECT_TRUE(engine.hasTemplate(prop->destroyedGO));
    EXPECT_TRUE(engine.hasTemplate(prop->spawnItem));
    EXPECT_TRUE(hasSoundRecipe(prop->hitSFX)) << prop->hitSFX;
  }
}

TEST_F(LevelArenaProps, PickupsAreBodiesThatLandWithEffectsAndSoundsThatExist) {
  GameObject& gourd = make(content::kHealthGourdTemplate);
  auto* heal = gourd.getComponent<HealthPickup>();
  ASSERT_NE(heal, nullptr);
  // A pickup that restored nothing would be used up without any effect.
  EXPECT_GT(heal->RestoreHP, 0);
  EXPECT_TRUE(engine.hasTemplate(heal->pickupEffect));
  EXPECT_TRUE(hasSoundRecipe(heal->pickupSFX));
  for (std::string_view name : {content::kHealthGourdTemplate, content::kBokkenPickupTemplate, content::kTorchPickupTemplate}) {
    SCOPED_TRACE(name);
    GameObject& o = make(name);
    EXPECT_EQ(o.layer(), Layers::Default);
    ASSERT_NE(o.getComponent<Rigidbody>(), nullptr);  // a dropped item pops up and falls back
    auto* collider = o.getComponent<Collider>();
    ASSERT_NE(collider, nullptr);
    // A trigger would let the item fall through the floor; a solid collider makes it land.
    EXPECT_FALSE(collider->isTrigger);
  }
}

TEST_F(LevelArenaProps, TheTwoWeaponsWearOutTheirOwnWayWithUsableAttacks) {
  struct Case {
    std::string_view pickup;
    DEGENERATETYPE wear;
  };
  // Read once, since both weapons are checked against the same controller.
  const auto triggers = fighterTriggers();
  for (Case c : {Case{content::kBokkenPickupTemplate, DEGENERATETYPE::DEGENERATEONHIT},
                 Case{content::kTorchPickupTemplate, DEGENERATETYPE::DEGENERATEONUSE}}) {
    SCOPED_TRACE(c.pickup);
    auto* pickup = make(c.pickup).getComponent<WeaponPickup>();
    ASSERT_NE(pickup, nullptr);
    const Weapon& w = pickup->weapon;
    EXPECT_EQ(w.degenerateType, c.wear);
    // More than one use, so that the weapon outlasts the first blow that wears it.
    EXPECT_GT(w.timesToUse, 1);
    // The trigger must be one the fighters' controller knows, or the attack would have no clip to
    // play.
    EXPECT_THAT(triggers, ::testing::Contains(w.damageObject.animTrigger));
    EXPECT_GT(w.damageObject.damage, 0);
    EXPECT_GT(w.damageObject.CollSize, 0);
    EXPECT_GT(w.damageObject.collDistance, 0);
    EXPECT_GT(w.damageObject.duration, 0);
    EXPECT_TRUE(engine.hasTemplate(w.playerHandPrefab));
    // What is left of the weapon when it is used up is a template too.
    EXPECT_TRUE(engine.hasTemplate(w.WeaponEndState));
    EXPECT_TRUE(engine.hasTemplate(pickup->pickupEffect));
    // The sounds for breaking, using, hitting and picking up come from different fields but follow
    // the same rule.
    for (const std::string& sound : {w.breakSound, w.useSound, w.damageObject.hitSFX, pickup->SFX})
      EXPECT_TRUE(hasSoundRecipe(sound)) << sound;
    // The hand model is only something to see: nothing for the fight's queries to find.
    GameObject& hand = make(w.playerHandPrefab);
    EXPECT_TRUE(hand.getComponentsInChildren<Collider>().empty());
  }
}

TEST_F(LevelArenaProps, ACrateHitFromTheRightBreaksIntoPlanksThatFallAwayAndFadeOut) {
  GameObject& crate = make(content::kWoodenCrateTemplate, {-1, 0, 0});
  GameObject& by = engine.createObject("Player");
  by.transform().localPosition = {-2.5f, 0, 0};  // screen-right of the crate
  // Lets the crate start before it is hit.
  frames(1);
  crate.getComponent<BreakableObject>()->Hit(DamageObject(2, &by));
  EXPECT_TRUE(crate.isDestroyed());
  // Looked up with no frame in between, so the broken copy must appear within the Hit call itself.
  const auto broken = objectsNamed(content::kWoodenCrateBrokenTemplate);
  ASSERT_EQ(broken.size(), 1u);
  // The planks lie towards the broken copy's -x, which the turn puts on the far side from the
  // blow: world +x here.
  float sum = 0;
  // Adding 1 takes away the crate's own x of −1, so each term is a plank's offset from the crate:
  // a plank at −0.6 adds 0.4. Only the sum has to be positive, so single planks may lie on the
  // near side.
  for (MeshRenderer* r : broken[0]->getComponentsInChildren<MeshRenderer>()) sum += r->transform().position().x + 1;
  EXPECT_GT(sum, 0);
  // The pieces remove themselves, so a handle is kept to ask afterwards whether they are gone.
  Handle<GameObject> handle = broken[0];
  // 300 frames leave time for both the fall and the fading before the check.
  frames(5 * 60);
  EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace qv::test
