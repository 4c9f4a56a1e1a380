// The animation bridge: routing to the unit's logic, effects, the death flicker and projectiles.
#include "game/combat/units/unit_animator.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "game/combat/units/unit_links.h"
#include "platform/log.h"
#include "platform/render.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;

/// Player combat as the bridge sees it, recording the calls it gets.
class FakePlayerCombat : public Component, public PlayerCombatLink {
 public:
  std::vector<std::string> calls;
  DIRECTION facing = DIRECTION::Left;
  Transform* weaponBone = nullptr;
  const DamageObject* weapon = nullptr;
  void Ready() override { calls.push_back("Ready"); }
  void CheckForHit() override { calls.push_back("CheckForHit"); }
  DIRECTION linkDirection() const override { return facing; }
  Transform* linkWeaponBone() const override { return weaponBone; }
  const DamageObject* linkWeaponDamage() const override { return weapon; }
};

class FakeEnemyAI : public Component, public EnemyAILink {
 public:
  std::vector<std::string> calls;
  void Ready() override { calls.push_back("Ready"); }
  void CheckForHit() override { calls.push_back("CheckForHit"); }
};

class FakeProjectile : public Component, public ProjectileLink {
 public:
  DIRECTION direction = DIRECTION::Up;
  int damage = -1;
  void linkSetDirection(DIRECTION d) override { direction = d; }
  void SetDamage(const DamageObject& d) override { damage = d.damage; }
};

void expectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class UnitsAnimator : public EngineTest {
 protected:
  /// A unit root with the given name and tag and a "Model" child carrying the bridge.
  UnitAnimator& unit(const std::string& name, const std::string& tag) {
    return engine.build([&]() -> UnitAnimator& {
      root = &engine.createObject(name);
      root->setTag(tag);
      model = &engine.createObject("Model", &root->transform());
      return model->addComponent<UnitAnimator>();
    });
  }
  GameObject* root = nullptr;
  GameObject* model = nullptr;
};

TEST_F(UnitsAnimator, ImpactFrameAndEndOfActionReachTheLogicOfTheUnitsSide) {
  struct Case {
    const char* tag;
    const char* line;
  };
  const Case cases[] = {
      {"Player", "no player combat component found on gameObject 'Fighter'."},
      {"Enemy", "no enemy AI component found on gameObject 'Fighter'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    LogCapture logs;
    UnitAnimator& bridge = unit("Fighter", c.tag);
    EXPECT_EQ(bridge.isplayer, std::string(c.tag) == "Player");
    model->sendMessage("Check4Hit");  // as the clip's event calls it
    model->sendMessage("Ready");      // nothing to route to: nothing happens
    EXPECT_TRUE(logs.has(LogLevel::Debug, c.line));
    EXPECT_EQ(logs.count(LogLevel::Error) + logs.count(LogLevel::Warning), 0u);
  }

  // With the logic present, each side reaches its own, and only its own.
  UnitAnimator& player = unit("Hero", "Player");
  auto& combat = root->addComponent<FakePlayerCombat>();
  auto& stray = root->addComponent<FakeEnemyAI>();
  player.Check4Hit();
  player.Ready();
  player.Ready();  // a delayed Ready and a state-exit notification both arrive
  EXPECT_THAT(combat.calls, ElementsAre("CheckForHit", "Ready", "Ready"));
  EXPECT_TRUE(stray.calls.empty());

  UnitAnimator& enemy = unit("Brute", "Enemy");
  auto& ai = root->addComponent<FakeEnemyAI>();
  enemy.Check4Hit();
  enemy.Ready();
  EXPECT_THAT(ai.calls, ElementsAre("CheckForHit", "Ready"));
}

TEST_F(UnitsAnimator, EffectsAppearUnrotatedAtTheirHeightsAboveTheModel) {
  for (const char* name : {"Spark", "Shield", "Dust"})
    engine.registerTemplate(name, [name](Engine& e) -> GameObject& { return e.createObject(name); });
  UnitAnimator& bridge = unit("Hero", "Player");
  bridge.HitEffect = "Spark";
  bridge.DefendEffect = "Shield";
  bridge.DustEffectLand = "Dust";
  root->transform().localPosition = {2, 0, 1};
  root->transform().localRotation = Quat::axisAngle(Vec3::up(), 90);

  struct Case {
    void (UnitAnimator::*show)();
    const char* effect;
    float height;
  };
  const Case cases[] = {{&UnitAnimator::ShowHitEffect, "Spark", 1.6f},
                        {&UnitAnimator::ShowDefendEffect, "Shield", 1.3f},
                        {&UnitAnimator::ShowDustEffectLand, "Dust", 0.13f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    (bridge.*c.show)();
    GameObject* fx = engine.find(c.effect);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->transform().parent(), nullptr);
    EXPECT_EQ(fx->transform().rotation(), Quat::identity());
    expectNear(fx->transform().position(), {2, c.height, 1});
    engine.destroy(*fx);
    frames(1);
  }
  // The jump dust has no template configured: it shows nothing.
  const size_t before = engine.objectCount();
  bridge.ShowDustEffectJump();
  EXPECT_EQ(engine.objectCount(), before);
}

TEST_F(UnitsAnimator, DeathFlickerBlinksForTwoSecondsAfterItsDelayThenRemovesTheUnit) {
  UnitAnimator& bridge = unit("Brute", "Enemy");
  auto& limb = engine.createObject("Arm", &model->transform()).addComponent<MeshRenderer>();
  auto& runner = root->addComponent<HookRecorder>(log, "ai");  // the enemy runs it on its own component
  frames(1);
  runner.startRoutine(bridge.FlickerCoroutine(1.0f), "flicker");

  int framesShownOrHidden[2] = {0, 0};
  int frame = 0;
  bool destroyed = false;
  while (frame < 400 && !destroyed) {
    frames(1);
    ++frame;
    destroyed = engine.find("Brute") == nullptr;
    if (!destroyed && frame > 60) ++framesShownOrHidden[limb.enabled() ? 1 : 0];
  }
  ASSERT_TRUE(destroyed);
  // One second of delay and two of blinking at 60 frames a second.
  EXPECT_NEAR(frame, 180, 2);
  EXPECT_GT(framesShownOrHidden[0], 30);
  EXPECT_GT(framesShownOrHidden[1], 30);
}

TEST_F(UnitsAnimator, PlayersProjectileFliesAlongItsFacingFromTheWeaponBonesSpawnPoint) {
  engine.registerTemplate("Shuriken", [](Engine& e) -> GameObject& {
    GameObject& o = e.createObject("Shuriken");
    o.addComponent<FakeProjectile>();
    return o;
  });
  UnitAnimator& bridge = unit("Hero", "Player");
  auto& combat = root->addComponent<FakePlayerCombat>();
  GameObject& bone = engine.createObject("HandR", &model->transform());
  bone.transform().localPosition = {0.5f, 1.2f, 0};
  GameObject& marker = engine.createObject("Spawn", &bone.transform());
  marker.transform().localPosition = {0.2f, 0, 0};
  marker.addComponent<ProjectileSpawnPos>();
  const DamageObject star(7);
  combat.weaponBone = &bone.transform();
  combat.weapon = &star;
  combat.facing = DIRECTION::Left;

  model->sendMessage("SpawnProjectile", std::string("Shuriken"));
  GameObject* shot = engine.find("Shuriken");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->getComponent<FakeProjectile>()->direction, DIRECTION::Left);
  EXPECT_EQ(shot->getComponent<FakeProjectile>()->damage, 7);
  expectNear(shot->transform().position(), {0.7f, 1.2f, 0});

  // Without the marker it comes from the bone itself.
  engine.destroy(marker);
  frames(1);
  bridge.SpawnProjectile("Shuriken");
  expectNear(engine.objects().back()->transform().position(), {0.5f, 1.2f, 0});
}

}  // namespace
}  // namespace qv::test
