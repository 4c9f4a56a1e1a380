// The fighters' templates: each side's components, tag and layer, and the bridge on the model.
#include <gmock/gmock.h>

#include <functional>
#include <vector>

#include "content/templates/combat_templates.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/unit_animator.h"
#include "game/combat/units/unit_state.h"
#include "platform/animation.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "support/engine_fixture.h"

namespace qv::test {
namespace {

class UnitsFighterTemplates : public EngineTest {
 protected:
  UnitsFighterTemplates() { content::registerCombatTemplates(engine); }
};

/// Every object of the tree under `root`, `root` included.
std::vector<GameObject*> treeOf(GameObject& root) {
  std::vector<GameObject*> out;
  std::function<void(Transform&)> walk = [&](Transform& t) {
    out.push_back(&t.gameObject());
    for (Transform* child : t.children()) walk(*child);
  };
  walk(root.transform());
  return out;
}

TEST_F(UnitsFighterTemplates, EachSideIsAUnitOnItsOwnTagAndLayerWithTheBridgeOnItsModel) {
  struct Case {
    std::string_view name;
    const char* tag;
    int layer;
    bool unitState;
  };
  LogCapture logs;
  std::vector<UnitAnimator*> bridges;
  for (const Case& c : {Case{content::kPlayerFighterTemplate, "Player", Layers::Player, true},
                        Case{content::kEnemyFighterTemplate, "Enemy", Layers::Enemy, false}}) {
    SCOPED_TRACE(c.tag);
    GameObject* f = engine.instantiate(c.name, {1, 0, 0}, Quat{});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->tag(), c.tag);
    // The whole tree is on the side's layer: the opponent's queries find its body, bones and
    // hit volumes, and never the unit's own.
    for (GameObject* o : treeOf(*f)) EXPECT_EQ(o->layer(), c.layer) << o->name();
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
    bridges.push_back(bridge);
  }
  // They stand and play without complaint.
  frames(3);
  for (UnitAnimator* bridge : bridges) EXPECT_TRUE(bridge->animator->currentState().isName("Idle"));
  EXPECT_EQ(logs.count(LogLevel::Warning), 0u);
  EXPECT_EQ(logs.count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace qv::test
