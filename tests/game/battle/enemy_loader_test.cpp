// The opponent loader and the roster's templates it instantiates.
#include "game/battle/enemy_loader.h"

#include <gtest/gtest.h>

#include "content/templates/combat_templates.h"
#include "content/templates/roster_templates.h"
#include "game/battle/global_player_data.h"
#include "game/combat/enemy/enemy_ai.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/player_combat.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using Wux::EnemyLoader;
using Wux::GlobalPlayerData;

class OpponentLoading : public EngineTest {
 protected:
  /// One load of the battle scene's loader at `at`.
  EnemyLoader& load(Vec3 at) {
    return *engine.build([&] {
      GameObject& o = engine.createObject("EnemySpawn");
      o.transform().localPosition = at;
      return &o.addComponent<EnemyLoader>();
    });
  }
};

TEST_F(OpponentLoading, CreatesTheChosenOpponentAtItsPlaceKeepingItsRotation) {
  int made = 0;
  engine.registerTemplate("Opponent3", [&](Engine& e) -> GameObject& {
    ++made;
    GameObject& o = e.createObject("Viper");
    o.transform().localRotation = Quat::axisAngle(Vec3::up(), 180);
    return o;
  });
  GlobalPlayerData::EnemyPrefab = "Opponent3";
  EnemyLoader& first = load({2, 0, 0.5f});
  EnemyLoader& second = load({2, 0, 0.5f});  // the next round's load

  ASSERT_TRUE(first.Enemy);
  ASSERT_TRUE(second.Enemy);
  EXPECT_EQ(made, 2);
  EXPECT_NE(first.Enemy.get(), second.Enemy.get());
  EXPECT_EQ(first.enemyPrefab, "Opponent3");
  for (EnemyLoader* l : {&first, &second}) {
    EXPECT_EQ(l->Enemy->name(), "Viper");
    EXPECT_EQ(l->initialPos, (Vec3{2, 0, 0.5f}));
    EXPECT_EQ(l->Enemy->transform().position(), (Vec3{2, 0, 0.5f}));
    EXPECT_EQ(l->Enemy->transform().rotation(), Quat::axisAngle(Vec3::up(), 180));
  }
}

TEST_F(OpponentLoading, WithoutAUsableTemplateTheDefaultOpponentStandsIn) {
  engine.registerTemplate("EnemyFighter", [](Engine& e) -> GameObject& { return e.createObject("Ronin"); });
  for (const char* chosen : {"", "Opponent99"}) {
    LogCapture log;
    GlobalPlayerData::EnemyPrefab = chosen;
    EnemyLoader& loader = load({});
    ASSERT_TRUE(loader.Enemy) << chosen;
    EXPECT_EQ(loader.Enemy->name(), "Ronin");
    EXPECT_EQ(log.count(LogLevel::Warning), 1u) << chosen;
  }
}

TEST_F(OpponentLoading, WithNoTemplateAtAllThereIsNoOpponentAndAnErrorLine) {
  LogCapture log;
  EnemyLoader& loader = load({});
  EXPECT_FALSE(loader.Enemy);
  EXPECT_TRUE(log.hasContaining(LogLevel::Error, "no opponent template"));
}

TEST_F(OpponentLoading, EveryRosterIdHasItsOwnTemplateOnItsSide) {
  content::registerCombatTemplates(engine);
  for (int id = 1; id <= 6; ++id) {
    GameObject* f = engine.instantiate(content::fighterTemplateName(id));
    ASSERT_NE(f, nullptr) << id;
    EXPECT_NE(f->getComponent<PlayerCombat>(), nullptr) << id;
    EXPECT_EQ(f->layer(), Layers::Player) << id;
  }
  for (int id = 1; id <= 8; ++id) {
    GlobalPlayerData::EnemyPrefab = content::opponentTemplateName(id);
    EnemyLoader& loader = load({1, 0, 0});
    ASSERT_TRUE(loader.Enemy) << id;
    EXPECT_NE(loader.Enemy->getComponent<EnemyAI>(), nullptr) << id;
    EXPECT_EQ(loader.Enemy->layer(), Layers::Enemy) << id;
  }
  // The strongest opponents carry values of their own past the difficulty table.
  auto* grandmaster = engine.instantiate("Opponent8")->getComponent<HealthSystem>();
  auto* ronin = engine.instantiate("Opponent1")->getComponent<HealthSystem>();
  EXPECT_NE(grandmaster->MaxHp, ronin->MaxHp);
}

}  // namespace
}  // namespace qv::test
