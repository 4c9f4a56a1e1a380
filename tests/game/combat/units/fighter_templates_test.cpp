// The fighters' templates: each side's components, tag and layer, the bridge on the model, and
// a receiver there for every event of every clip.
#include <gmock/gmock.h>

#include <functional>
#include <vector>

#include "content/templates/combat_templates.h"
#include "game/combat/enemy/enemy_ai.h"
#include "game/combat/units/player_combat.h"
#include "game/combat/units/player_movement.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/unit_animator.h"
#include "game/combat/units/unit_state.h"
#include "platform/animation.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;

class UnitsFighterTemplates : public EngineTest {
 protected:
  UnitsFighterTemplates() {
    content::registerCombatTemplates(engine);
    // A floor to stand on: the player's movement lets a fighter in the air fall.
    engine.build([&]() -> GameObject& {
      GameObject& floor = engine.createObject("Floor");
      floor.setLayer(Layers::Environment);
      floor.transform().localPosition = {0, -0.5f, 0};
      floor.addComponent<BoxCollider>().size = {40, 1, 20};
      return floor;
    });
  }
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

// Every build on either side, built as the game builds its fighters and started: each event of
// every clip the controller can play has its receiver on the model, the bridge. The bridge's
// Ready and Check4Hit go on to the unit's combat logic: the player's combat and the enemy's AI
// take them without a word.
TEST_F(UnitsFighterTemplates, EveryBuildOnEitherSideHasAReceiverForEveryEventOfItsClips) {
  const std::map<std::string, std::string, std::less<>> receivers = {
      {"Check4Hit", "UnitAnimator"}, {"Ready", "UnitAnimator"}, {"PlaySFX", "UnitAnimator"},
      {"CamShake", "UnitAnimator"}};
  auto content = FighterAnimation::load(engine, QOVLAN_CONTENT_DIR);
  ASSERT_TRUE(content);
  ASSERT_FALSE(content->builds.empty());
  for (const auto& [build, unused] : content->builds)
    for (auto side : {content::FighterSide::Player, content::FighterSide::Enemy}) {
      const bool player = side == content::FighterSide::Player;
      SCOPED_TRACE(build + (player ? " as the player" : " as the enemy"));
      LogCapture logs;
      GameObject* f = content::buildFighter(engine, side, build);
      ASSERT_NE(f, nullptr);
      GameObject& model = f->transform().find("Model")->gameObject();
      frames(1);
      EXPECT_FALSE(logs.hasContaining(LogLevel::Error, "has no receiver"));

      for (const auto& state : content->controller->states)
        for (const auto& e : state.clip->events) {
          std::vector<std::string> found;
          for (const auto& c : model.components())
            if (c->hasMethod(e.function)) found.push_back(c->typeName());
          auto expected = receivers.find(e.function);
          ASSERT_NE(expected, receivers.end()) << e.function << " of clip " << state.clip->name << " is new here";
          EXPECT_THAT(found, ElementsAre(expected->second)) << e.function << " of clip " << state.clip->name;
        }

      model.getComponent<Animator>()->setTrigger("Punch1");
      frames(20);  // past the impact frame
      EXPECT_FALSE(logs.has(LogLevel::Debug, "no player combat component found on gameObject 'Player'."));
      EXPECT_FALSE(logs.has(LogLevel::Debug, "no enemy AI component found on gameObject 'Enemy'."));
      engine.destroy(*f);
      frames(1);
    }
}

// Each build takes its own moves from its data file; a build on the other side, or one built
// with the built-in moves, keeps the small built-in set.
TEST_F(UnitsFighterTemplates, FightersTakeTheirOwnMovesFromTheirDataFiles) {
  struct Case {
    const char* build;
    content::FighterSide side;
    content::FighterMovesSource source;
    int maxHp;
  };
  // The values of content/fighters/bo.json, kai.json and grandmaster.json.
  for (const Case& c : {Case{"Bo", content::FighterSide::Player, content::FighterMovesSource::OwnData, 120},
                        Case{"Kai", content::FighterSide::Player, content::FighterMovesSource::OwnData, 100},
                        Case{"Kai", content::FighterSide::Player, content::FighterMovesSource::BuiltIn, 20},
                        Case{"Grandmaster", content::FighterSide::Enemy, content::FighterMovesSource::OwnData, 150},
                        Case{"Kai", content::FighterSide::Enemy, content::FighterMovesSource::OwnData, 20}}) {
    SCOPED_TRACE(c.build);
    LogCapture logs;
    GameObject* f = content::buildFighter(engine, c.side, c.build, c.source);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getComponent<HealthSystem>()->MaxHp, c.maxHp);
    EXPECT_EQ(f->getComponent<HealthSystem>()->CurrentHp, c.maxHp);
    if (auto* combat = f->getComponent<PlayerCombat>()) {
      EXPECT_FALSE(combat->PunchCombo.empty());
      if (std::string_view(c.build) == "Bo") {
        EXPECT_EQ(combat->PunchCombo.front().animTrigger, "HeavyPunch");
      }
    }
    if (auto* ai = f->getComponent<EnemyAI>()) {
      EXPECT_FALSE(ai->AttackList.empty());
      if (std::string_view(c.build) == "Grandmaster") {
        EXPECT_LT(ai->attackInterval, 0.5f);
      }
    }
    EXPECT_EQ(logs.count(LogLevel::Error), 0u);
    engine.destroy(*f);
    frames(1);
  }
}

}  // namespace
}  // namespace qv::test
