// The fighters' templates: each side's components, tag and layer, and the bridge on the model.
#include <gmock/gmock.h>

#include "content/templates/combat_templates.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/unit_animator.h"
#include "game/combat/units/unit_state.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "support/engine_fixture.h"

namespace qv::test {
namespace {

class UnitsFighterTemplates : public EngineTest {
 protected:
  UnitsFighterTemplates() { content::registerCombatTemplates(engine); }
};

TEST_F(UnitsFighterTemplates, EachSideIsAUnitOnItsOwnTagAndLayerWithTheBridgeOnItsModel) {
  struct Case {
    std::string_view name;
    const char* tag;
    int layer;
    bool unitState;
  };
  for (const Case& c : {Case{content::kPlayerFighterTemplate, "Player", Layers::Player, true},
                        Case{content::kEnemyFighterTemplate, "Enemy", Layers::Enemy, false}}) {
    SCOPED_TRACE(c.tag);
    GameObject* f = engine.instantiate(c.name, {1, 0, 0}, Quat{});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->tag(), c.tag);
    EXPECT_EQ(f->layer(), c.layer);
    EXPECT_EQ(f->getComponent<UnitState>() != nullptr, c.unitState);
    EXPECT_NE(f->getComponent<HealthSystem>(), nullptr);
    EXPECT_NE(f->getComponent<Rigidbody>(), nullptr);
    EXPECT_NE(f->getComponent<CapsuleCollider>(), nullptr);
    Transform* model = f->transform().find("Model");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->gameObject().layer(), c.layer);
    auto* bridge = model->gameObject().getComponent<UnitAnimator>();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->isplayer, std::string(c.tag) == "Player");
    ASSERT_NE(bridge->animator, nullptr);
    EXPECT_TRUE(bridge->animator->hasController());
    EXPECT_TRUE(engine.hasTemplate(bridge->HitEffect));
  }
  frames(3);  // they stand and play without complaint
}

}  // namespace
}  // namespace qv::test
