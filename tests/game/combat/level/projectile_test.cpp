// Projectiles: the flight set up when they start, and what they hit on the way.
#include "game/combat/level/projectile.h"

#include <gmock/gmock.h>

#include <string>

#include "game/combat/units/unit_links.h"
#include "level_test_support.h"
#include "platform/physics.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LevelProjectile : public LevelTest {
 protected:
  Projectile& fire(DIRECTION direction, bool destroyOnHit, Vec3 from = {0, 1, 0}) {
    return engine.build([&]() -> Projectile& {
      GameObject& o = engine.createObject("Star");
      o.transform().localPosition = from;
      o.addComponent<Rigidbody>().useGravity = false;
      o.addComponent<SphereCollider>().radius = 0.1f;
      auto& p = o.addComponent<Projectile>();
      p.destroyOnHit = destroyOnHit;
      // As the animation bridge hands them over, through the link.
      ProjectileLink& link = p;
      link.linkSetDirection(direction);
      link.SetDamage(DamageObject(3));
      return p;
    });
  }
  /// A standing body on the flight line that records the hits it takes.
  HitRecorder& body(const std::string& name, const std::string& tag, int layer, float x) {
    return engine.build([&]() -> HitRecorder& {
      GameObject& o = engine.createObject(name);
      o.setTag(tag);
      o.setLayer(layer);
      o.transform().localPosition = {x, 1, 0};
      o.addComponent<BoxCollider>().size = {0.4f, 1.8f, 0.6f};
      return o.addComponent<HitRecorder>();
    });
  }
};

TEST_F(LevelProjectile, StartsFlyingAlongItsSideAsATriggerWithItsSpawnEffect) {
  registerMarker("Flash");
  for (DIRECTION d : {DIRECTION::Left, DIRECTION::Right}) {
    SCOPED_TRACE(static_cast<int>(d));
    Projectile& p = fire(d, true, {2, 1, 0});
    p.speed = 6;
    p.EffectOnSpawn = "Flash";
    frames(1);
    EXPECT_EQ(p.gameObject().getComponent<Rigidbody>()->velocity(), (Vec3{6.0f * static_cast<float>(d), 0, 0}));
    EXPECT_TRUE(p.gameObject().getComponent<Collider>()->isTrigger);
    ASSERT_EQ(objectsNamed("Flash").size(), 1u);
    EXPECT_EQ(objectsNamed("Flash")[0]->transform().position(), (Vec3{2, 1, 0}));
    engine.destroy(*objectsNamed("Flash")[0]);
    frames(1);
  }
}

TEST_F(LevelProjectile, PassesThroughThePlayerAndPropsAndHitsEnemies) {
  struct Case {
    bool destroyOnHit;
    size_t enemiesHit;
    bool flying;
  };
  for (Case c : {Case{true, 1, false}, Case{false, 2, true}}) {
    SCOPED_TRACE(c.destroyOnHit ? "destroyed on hit" : "flies on");
    // The thrower stands where it starts; a prop, then two enemies lie ahead along +x.
    auto& thrower = body("Player", "Player", Layers::Player, 0);
    auto& prop = body("Crate", "Untagged", Layers::DestroyableObject, 1.5f);
    auto& first = body("Enemy", "Enemy", Layers::Enemy, 3);
    auto& second = body("Enemy", "Enemy", Layers::Enemy, 4.5f);
    Handle<Projectile> p = &fire(DIRECTION::Left, c.destroyOnHit);
    frames(45);  // 0.75 s at 10 units a second: past every one of them
    EXPECT_THAT(thrower.hits, IsEmpty());
    EXPECT_THAT(prop.hits, IsEmpty());
    EXPECT_THAT(first.hits, ElementsAre(3));
    EXPECT_EQ(second.hits.size(), c.enemiesHit - 1);
    EXPECT_EQ(static_cast<bool>(p), c.flying);
    for (GameObject* o : engine.objects()) engine.destroy(*o);
    frames(1);
  }
}

}  // namespace
}  // namespace qv::test
