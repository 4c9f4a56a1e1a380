// The bought power-ups in a fight: while double punch is bought every punch of the player's
// fighter takes twice its hit points, and every kick while double kick is; the end of the
// battle clears both, and the fighter's configured attacks never change.
#include <gmock/gmock.h>

#include "game/combat/units/health_system.h"
#include "game/combat/units/player_arena.h"
#include "game/state/game_state_manager.h"

namespace qv::test {
namespace {

/// An opponent that takes every hit on its health.
class Target : public Component, public IDamagable<DamageObject> {
 public:
  void Hit(const DamageObject& d) override {
    if (auto* h = gameObject().getComponent<HealthSystem>()) h->SubstractHealth(d.damage);
  }
};

class PowerUpDamage : public PlayerArena {
 protected:
  PowerUpDamage() {
    engine.destroy(enemy->gameObject());
    engine.build([&] {
      GameObject& o = engine.createObject("Target");
      o.setLayer(Layers::Enemy);
      o.transform().localPosition = {-1, 0, 0};
      auto& capsule = o.addComponent<CapsuleCollider>();
      capsule.radius = 0.3f;
      capsule.height = 1.8f;
      capsule.center = {0, 0.9f, 0};
      health = &o.addComponent<HealthSystem>();
      health->MaxHp = health->CurrentHp = 1000;
      o.addComponent<Target>();
    });
    frames(2);
  }
  static Wux::GameStateManager& gsm() { return Wux::GameStateManager::instance(); }
  /// Hit points one press takes, once its attack has run to its end.
  int lost(INPUTACTION action) {
    const int before = health->CurrentHp;
    press(action);
    if (!runUntil([&] { return state() == UNITSTATE::IDLE; }, 120)) ADD_FAILURE() << "the attack never ended";
    frames(60);  // out of the combo window: every press is the chain's first step
    return before - health->CurrentHp;
  }

  HealthSystem* health = nullptr;
};

TEST_F(PowerUpDamage, EachPowerUpDoublesItsOwnKindOfAttackUntilTheBattleEnds) {
  const int punch = combat().PunchCombo.at(0).damage;
  const int kick = combat().KickCombo.at(0).damage;
  ASSERT_GT(punch, 0);
  ASSERT_GT(kick, 0);
  EXPECT_EQ(lost(INPUTACTION::PUNCH), punch);
  EXPECT_EQ(lost(INPUTACTION::KICK), kick);

  struct Case {
    bool doublePunch, doubleKick;
    int punchTimes, kickTimes;
  };
  for (const Case& c : {Case{true, false, 2, 1}, Case{false, true, 1, 2}, Case{true, true, 2, 2}}) {
    SCOPED_TRACE(std::to_string(c.doublePunch) + std::to_string(c.doubleKick));
    gsm().isDoublePunch = c.doublePunch;
    gsm().isDoubleKick = c.doubleKick;
    // Twice in a row: the doubling does not pile up on the configured record.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(lost(INPUTACTION::PUNCH), punch * c.punchTimes);
      EXPECT_EQ(lost(INPUTACTION::KICK), kick * c.kickTimes);
    }
    EXPECT_EQ(combat().PunchCombo.at(0).damage, punch);
    EXPECT_EQ(combat().KickCombo.at(0).damage, kick);
  }

  gsm().onBattleEnd(Wux::BattleResult::PlayerWin);
  EXPECT_FALSE(gsm().isDoublePunch);
  EXPECT_FALSE(gsm().isDoubleKick);
  EXPECT_EQ(lost(INPUTACTION::PUNCH), punch);
  EXPECT_EQ(lost(INPUTACTION::KICK), kick);
}

TEST_F(PowerUpDamage, TheDoublingStopsAtTheLimitsOfInt) {
  Wux::GameStateManager::instance().isDoublePunch = true;
  EXPECT_EQ(PlayerCombat::powerUpDamage(7, INPUTACTION::PUNCH), 14);
  EXPECT_EQ(PlayerCombat::powerUpDamage(7, INPUTACTION::WEAPONATTACK), 7);
  EXPECT_EQ(PlayerCombat::powerUpDamage(std::numeric_limits<int>::max() / 2 + 1, INPUTACTION::PUNCH),
            std::numeric_limits<int>::max());
  EXPECT_EQ(PlayerCombat::powerUpDamage(std::numeric_limits<int>::min(), INPUTACTION::PUNCH),
            std::numeric_limits<int>::min());
}

}  // namespace
}  // namespace qv::test
