// Hit points, the shared health-change event and the "Death" message.
#include "game/combat/units/health_system.h"

#include <gmock/gmock.h>

#include <climits>
#include <functional>
#include <vector>

#include "support/engine_fixture.h"

namespace qv::test {
namespace {

/// Counts the "Death" messages its object receives, as the units' death handlers do.
class DeathCounter : public Component {
 public:
  int deaths = 0;
  DeathCounter() { bindMethod("Death", [this] { ++deaths; }); }
};

class UnitsHealth : public EngineTest {
 protected:
  UnitsHealth() {
    HealthSystem::onHealthChange.add([this](float pct, GameObject* go) {
      percentages.push_back(pct);
      units.push_back(go);
    });
    unit = &engine.createObject("Unit");
    health = &unit->addComponent<HealthSystem>();
    counter = &unit->addComponent<DeathCounter>();
  }

  GameObject* unit = nullptr;
  HealthSystem* health = nullptr;
  DeathCounter* counter = nullptr;
  std::vector<float> percentages;
  std::vector<GameObject*> units;
};

TEST_F(UnitsHealth, ChangesClampDeathRepeatsAndEventsFollowEveryCall) {
  struct Case {
    const char* what;
    int maxHp, hp;
    bool invulnerable;
    std::function<void(HealthSystem&)> act;
    int wantHp;
    int wantDeaths;
    std::vector<float> wantEvents;
  };
  const Case cases[] = {
      {"damage beyond the hit points stops at 0 and dies once", 20, 5, false,
       [](HealthSystem& h) { h.SubstractHealth(8); }, 0, 1, {0.0f}},
      {"a normal hit reports (1 / MaxHp) × CurrentHp", 20, 20, false, [](HealthSystem& h) { h.SubstractHealth(3); },
       17, 0, {(1.0f / 20.0f) * 17.0f}},
      {"invulnerable keeps its hit points, no death, but listeners hear it", 20, 4, true,
       [](HealthSystem& h) { h.SubstractHealth(10); }, 4, 0, {0.2f}},
      {"hitting a unit at 0 sends Death again", 20, 0, false,
       [](HealthSystem& h) {
         h.SubstractHealth(1);
         h.SubstractHealth(0);
       },
       0, 2, {0.0f, 0.0f}},
      {"negative damage heals up to MaxHp", 20, 15, false, [](HealthSystem& h) { h.SubstractHealth(-9); }, 20, 0,
       {1.0f}},
      {"AddHealth at 0 raises it again, no revival logic", 20, 0, false, [](HealthSystem& h) { h.AddHealth(5); }, 5,
       0, {0.25f}},
      {"AddHealth is capped and negative amounts stop at 0 without Death", 10, 8, false,
       [](HealthSystem& h) {
         h.AddHealth(7);
         h.AddHealth(-30);
       },
       0, 0, {1.0f, 0.0f}},
      {"resumeEnemy restores full health silently", 20, 0, false, [](HealthSystem& h) { h.resumeEnemy(); }, 20, 0, {}},
      {"extreme damages neither wrap nor overflow", 20, 20, false,
       [](HealthSystem& h) {
         h.SubstractHealth(INT_MIN);
         h.SubstractHealth(INT_MAX);
       },
       0, 1, {1.0f, 0.0f}},
      {"a MaxHp of 0 reports 0, not a division by zero", 0, 0, false, [](HealthSystem& h) { h.SendUpdateEvent(); },
       0, 0, {0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    health->MaxHp = c.maxHp;
    health->CurrentHp = c.hp;
    health->invulnerable = c.invulnerable;
    counter->deaths = 0;
    percentages.clear();
    units.clear();
    c.act(*health);
    EXPECT_EQ(health->CurrentHp, c.wantHp);
    EXPECT_EQ(counter->deaths, c.wantDeaths);
    EXPECT_THAT(percentages, ::testing::Pointwise(::testing::FloatEq(), c.wantEvents));
    for (GameObject* go : units) EXPECT_EQ(go, unit);
    EXPECT_EQ(health->isDead(), c.wantHp == 0);
  }
}

TEST_F(UnitsHealth, SceneStartReportsTheConfiguredValuesWithoutResettingThem) {
  health->MaxHp = 40;
  health->CurrentHp = 10;
  frames(1);
  EXPECT_THAT(percentages, ::testing::ElementsAre(::testing::FloatEq(0.25f)));
  EXPECT_EQ(health->CurrentHp, 10);
}

}  // namespace
}  // namespace qv::test
