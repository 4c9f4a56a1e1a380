// A small arena for the player's fighter: a floor on "Environment", the player built as the game
// builds it, and stand-in enemies that record what reaches them.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "content/templates/combat_templates.h"
#include "game/combat/enemy/enemy_manager.h"
#include "game/combat/units/damage_object.h"
#include "game/combat/units/input_manager.h"
#include "game/combat/units/player_combat.h"
#include "game/combat/units/player_movement.h"
#include "game/combat/units/unit_links.h"
#include "game/combat/units/unit_state.h"
#include "platform/physics.h"
#include "support/engine_fixture.h"

namespace qv::test {

/// An enemy as the player's side sees it: a state to read, hits to take, an AI to switch off.
class StandInEnemy : public Component,
                     public EnemyUnitLink,
                     public IDamagable<DamageObject>,
                     public EnemyRegistryLink {
 public:
  UNITSTATE state = UNITSTATE::IDLE;
  std::vector<DamageObject> hits;
  bool aiEnabled = true;

  UNITSTATE linkEnemyState() const override { return state; }
  void Hit(const DamageObject& d) override { hits.push_back(d); }
  void SetEnemyTactic(ENEMYTACTIC) override {}
  void linkSetEnableAI(bool value) override { aiEnabled = value; }
};

class PlayerArena : public EngineTest {
 protected:
  PlayerArena() {
    content::registerCombatTemplates(engine);
    engine.build([&]() -> GameObject& {
      GameObject& floor = engine.createObject("Floor");
      floor.setLayer(Layers::Environment);
      floor.transform().localPosition = {0, -0.5f, 0};
      floor.addComponent<BoxCollider>().size = {60, 1, 20};
      return floor;
    });
    player = content::buildFighter(engine, content::FighterSide::Player, "Kai", content::FighterMovesSource::BuiltIn);
    enemy = addEnemy("Enemy", {-1, 0, 0});
    // Standing on the floor, and past the first hit threshold of the game's clock.
    frames(30);
    face(DIRECTION::Right);
    frames(2);  // the bridge takes the facing over in a physics step (not every frame has one)
  }

  PlayerMovement& movement() const { return *player->getComponent<PlayerMovement>(); }
  PlayerCombat& combat() const { return *player->getComponent<PlayerCombat>(); }
  UNITSTATE state() const { return player->getComponent<UnitState>()->currentState; }
  void setState(UNITSTATE s) const { player->getComponent<UnitState>()->currentState = s; }
  Rigidbody& body() const { return *player->getComponent<Rigidbody>(); }
  Vec3 position() const { return player->transform().position(); }

  /// A registered enemy with a fighter's capsule on the "Enemy" layer.
  StandInEnemy* addEnemy(const std::string& name, Vec3 at) {
    return &engine.build([&]() -> StandInEnemy& {
      GameObject& o = engine.createObject(name);
      o.setLayer(Layers::Enemy);
      o.setTag("Enemy");
      o.transform().localPosition = at;
      auto& capsule = o.addComponent<CapsuleCollider>();
      capsule.radius = 0.3f;
      capsule.height = 1.8f;
      capsule.center = {0, 0.9f, 0};
      EnemyManager::enemyList.get().emplace_back(o);
      return o.addComponent<StandInEnemy>();
    });
  }

  /// Faces d at once, on both halves of the unit.
  void face(DIRECTION d) const {
    movement().currentDirection = d;
    combat().currentDirection = d;
    combat().TurnToDir(d);
  }
  static void press(INPUTACTION action) { InputManager::CombatInputEvent(action); }
  static void stick(Vec2 dir) { InputManager::InputEvent(dir); }
  /// Runs frames with the stick held at dir, as the input raises it every frame.
  void hold(Vec2 dir, int n) {
    for (int i = 0; i < n; ++i) {
      stick(dir);
      engine.tick();
    }
  }
  /// Runs frames until `done` holds, at most `limit`; false when it never did.
  template <class F>
  bool runUntil(F done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      engine.tick();
    }
    return done();
  }
  void seconds(double s) { frames(static_cast<int>(std::lround(s * 60))); }

  /// An attack of `damage` by `by`.
  static DamageObject attackBy(GameObject& by, int damage = 1) {
    DamageObject d(damage, &by);
    d.animTrigger = "Punch1";
    return d;
  }

  GameObject* player = nullptr;
  StandInEnemy* enemy = nullptr;
};

}  // namespace qv::test
