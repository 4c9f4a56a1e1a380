// Breakable props: the layer, the hit sound, the broken copy turned by the blow's side, the
// dropped item and its chance, and the break itself.
#include "game/combat/level/breakable_object.h"

#include <gmock/gmock.h>

#include <string>

#include "../../services/trace_capture.h"
#include "level_test_support.h"
#include "platform/physics.h"
#include "platform/random.h"

namespace qv::test {
namespace {

// Compares component by component within 1e-5, because positions and directions read back through
// a transform may carry rounding error from the rotation.
void expectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class LevelBreakable : public LevelTest {
 protected:
  LevelBreakable() {
    // Both names have to be known to the engine before the first hit, since a prop refers to its
    // broken copy and its item by template name only.
    registerMarker("Debris");
    engine.registerTemplate("Gourd", [](Engine& e) -> GameObject& {
      GameObject& o = e.createObject("Gourd");
      // The drop test reads the launch velocity from this body, so the template must carry one.
      o.addComponent<Rigidbody>();
      return o;
    });
  }
  // The default x of 2 is what attacker positions are measured against: 5 lies on the +x side, -1
  // on the -x side, and 2 on neither.
  BreakableObject& prop(Vec3 at = {2, 0, 0}) {
    return engine.build([&]() -> BreakableObject& {
      GameObject& o = engine.createObject("Crate");
      o.transform().localPosition = at;
      return o.addComponent<BreakableObject>();
    });
  }
  GameObject& attacker(float x) {
    GameObject& o = engine.createObject("Attacker");
    o.transform().localPosition = {x, 0, 0};
    return o;
  }
};

TEST_F(LevelBreakable, GoesOnItsLayerWhenTheSceneStarts) {
  BreakableObject& p = prop();
  frames(1);
  EXPECT_EQ(p.gameObject().layer(), Layers::DestroyableObject);
}

TEST_F(LevelBreakable, TheBrokenCopyLooksAwayFromOrTowardsTheCameraByTheSideOfTheBlow) {
  struct Case {
    const char* what;
    bool orient;
    bool withInflictor;
    float attackerX;
    Vec3 forward;
  };
  // The prop is turned by 30 degrees so that its own forward differs from both +z and -z. A copy
  // that merely kept the prop's rotation could not pass for one turned by the blow.
  const Vec3 propForward = Quat::axisAngle(Vec3::up(), 30) * Vec3::forward();
  const Case cases[] = {
      {"blow from +x", true, true, 5, {0, 0, 1}},
      {"blow from -x", true, true, -1, {0, 0, -1}},
      {"blow from straight above: no side", true, true, 2, propForward},
      {"no inflictor", true, false, 0, propForward},
      {"not turned", false, true, -1, propForward},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BreakableObject& p = prop();
    p.transform().localRotation = Quat::axisAngle(Vec3::up(), 30);
    p.destroyedGO = "Debris";
    p.orientToImpactDir = c.orient;
    GameObject& by = attacker(c.attackerX);
    // The attacker exists in every case; only the pointer in the damage decides whether the blow
    // has a side.
    p.Hit(DamageObject(1, c.withInflictor ? &by : nullptr));
    const auto debris = objectsNamed("Debris");
    ASSERT_EQ(debris.size(), 1u);
    expectNear(debris[0]->transform().position(), {2, 0, 0});
    expectNear(debris[0]->transform().forward(), c.forward);
    // Clears the scene between cases, so that the next case again finds exactly one "Debris" and
    // not the copies left by earlier ones.
    for (GameObject* o : engine.objects()) engine.destroy(*o);
    frames(1);
  }
}

TEST_F(LevelBreakable, TheItemDropsByItsChanceAndPopsUp) {
  struct Case {
    float chance;
    int rolls;
    int atLeast, atMost;
  };
  // The ends are exact: 100 must drop on all 40 hits and 0 on none. Between them the bounds are
  // wide, so that chance does not fail the test: 50 over 200 hits averages 100 drops and accepts
  // 60 to 140, and 1 averages 2 and accepts up to 12.
  for (Case c : {Case{100, 40, 40, 40}, Case{0, 40, 0, 0}, Case{50, 200, 60, 140}, Case{1, 200, 0, 12}}) {
    SCOPED_TRACE(c.chance);
    BreakableObject& p = prop();
    p.spawnItem = "Gourd";
    p.spawnChance = c.chance;
    // The prop is not set to break, so the same one can take every roll.
    for (int i = 0; i < c.rolls; ++i) p.Hit(DamageObject(1));
    const auto items = objectsNamed("Gourd");
    EXPECT_GE(static_cast<int>(items.size()), c.atLeast);
    EXPECT_LE(static_cast<int>(items.size()), c.atMost);
    for (GameObject* item : items) {
      EXPECT_EQ(item->transform().position(), (Vec3{2, 0, 0}));
      // Exact equality holds because no frame has run since the drop, so gravity has not yet
      // changed the velocity.
      EXPECT_EQ(item->getComponent<Rigidbody>()->velocity(), (Vec3{0, 8, 0}));
    }
    for (GameObject* o : engine.objects()) engine.destroy(*o);
    frames(1);
  }
}

TEST_F(LevelBreakable, TheDropTakesOneDrawOfTheGamesGeneratorAndOnlyWhenThereIsAnItem) {
  // A second generator with the same seed foretells what the global one will give, so the test
  // depends on no particular numbers.
  Random reference(7);
  const int first = reference.range(0, 100);
  const int second = reference.range(0, 100);
  BreakableObject& p = prop();
  p.spawnChance = 50;

  Random::global().setSeed(7);
  p.Hit(DamageObject(1));  // nothing to drop: no draw
  EXPECT_EQ(Random::global().range(0, 100), first);

  // Seeding again rewinds the sequence. If the next value read afterwards is the second one, the
  // hit took exactly one draw.
  Random::global().setSeed(7);
  p.spawnItem = "Gourd";
  p.Hit(DamageObject(1));
  EXPECT_EQ(Random::global().range(0, 100), second);
  // The draw must be below the chance to drop the item: with a chance of 50, a 49 drops it and a
  // 50 does not.
  EXPECT_EQ(objectsNamed("Gourd").size(), first < 50 ? 1u : 0u);
}

TEST_F(LevelBreakable, AHitSoundsAndABreakingHitRemovesThePropOnceAndTracesIt) {
  makeAudioPlayer({"crunch"});
  BreakableObject& p = prop();
  p.hitSFX = "crunch";
  p.destroyedGO = "Debris";
  p.destroyOnHit = true;
  GameObject& propObject = p.gameObject();
  GameObject& by = attacker(0);
  frames(1);
  // Capturing starts after the setup frame, so the lines hold only what the two hits write.
  TraceCapture trace;

  // One blow that finds two of the prop's colliders reaches it twice in the same call.
  p.Hit(DamageObject(1, &by));
  // No frame runs between the blows, so the prop is already marked destroyed but can still be
  // called. The second call must add no copy, no sound and no trace line.
  p.Hit(DamageObject(1, &by));
  EXPECT_TRUE(propObject.isDestroyed());
  EXPECT_EQ(objectsNamed("Debris").size(), 1u);
  ASSERT_EQ(objectsNamed("crunch").size(), 1u);
  EXPECT_EQ(objectsNamed("crunch")[0]->transform().position(), (Vec3{2, 0, 0}));
  const auto lines = trace.lines("combat");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "prop_break");
  EXPECT_EQ(lines[0]["unit"], "Crate");
  EXPECT_EQ(lines[0]["by"], "Attacker");
}

TEST_F(LevelBreakable, APropThatOutlastsItsHitsShowsABrokenCopyEachTimeAndTracesNothing) {
  BreakableObject& p = prop();
  p.destroyedGO = "Debris";
  TraceCapture trace;
  p.Hit(DamageObject(1));
  p.Hit(DamageObject(1));
  EXPECT_FALSE(p.destroyed());
  // Each hit leaves its own copy, so two hits give two; a prop that stays whole must not be
  // reported as broken.
  EXPECT_EQ(objectsNamed("Debris").size(), 2u);
  EXPECT_TRUE(trace.lines("combat").empty());
}

}  // namespace
}  // namespace qv::test
