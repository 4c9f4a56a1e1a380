// A small arena for the enemy's tests: a floor on the Environment layer, the opponent built as
// the game builds it, and a stand-in for the player that records the blows it takes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "content/templates/combat_templates.h"
#include "game/combat/enemy/enemy_ai.h"
#include "game/combat/units/damage_object.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/unit_animator.h"
#include "game/combat/units/unit_links.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "support/engine_fixture.h"

namespace qv::test {

/// What the opponent reads of the player, and a record of what hits it.
class StandInPlayer : public Component, public PlayerUnitLink, public IDamagable<DamageObject> {
 public:
  bool jumping = false;
  UNITSTATE state = UNITSTATE::IDLE;
  std::vector<DamageObject> hits;

  bool linkJumpInProgress() const override { return jumping; }
  UNITSTATE linkPlayerCurrentState() const override { return state; }
  void Hit(const DamageObject& d) override { hits.push_back(d); }
};

/// Something breakable: counts the blows.
class StandInProp : public Component, public IDamagable<DamageObject> {
 public:
  int hits = 0;
  void Hit(const DamageObject&) override { ++hits; }
};

inline constexpr std::array<const char*, 5> kAttackTriggers{"Punch1", "Punch2", "Punch3", "Kick1", "Kick2"};

class EnemyArena : public EngineTest {
 protected:
  EnemyArena() { content::registerCombatTemplates(engine); }

  /// A floor from minX to maxX with its top at y = 0.
  GameObject& floor(float minX = -10, float maxX = 10) {
    GameObject& f = engine.createObject("Floor");
    f.setLayer(Layers::Environment);
    f.transform().localPosition = {(minX + maxX) / 2, -0.5f, 0};
    f.addComponent<BoxCollider>().size = {maxX - minX, 1, 6};
    return f;
  }

  /// A wall across the arena at x.
  GameObject& wall(float x) {
    GameObject& w = engine.createObject("Wall");
    w.setLayer(Layers::Environment);
    w.transform().localPosition = {x, 1, 0};
    w.addComponent<BoxCollider>().size = {0.2f, 2, 6};
    return w;
  }

  /// The player's stand-in: tagged "Player", on its layer, a fixed capsule where it is put.
  StandInPlayer& player(Vec3 position) {
    GameObject& p = engine.createObject("Player");
    p.setTag("Player");
    p.setLayer(Layers::Player);
    p.transform().localPosition = position;
    auto& capsule = p.addComponent<CapsuleCollider>();
    capsule.radius = 0.3f;
    capsule.height = 1.8f;
    capsule.center = {0, 0.9f, 0};
    return p.addComponent<StandInPlayer>();
  }

  /// The opponent as the game builds it, at `position`, with its values as configured (no
  /// random scaling); it starts with the next frame.
  EnemyAI& enemy(Vec3 position = {}) {
    GameObject* e = content::buildFighter(engine, content::FighterSide::Enemy, "Ronin", content::FighterMovesSource::BuiltIn);
    e->transform().localPosition = position;
    auto* ai = e->getComponent<EnemyAI>();
    ai->randomizeValues = false;
    return *ai;
  }

  /// The AI switched on but deciding nothing: the test runs the actions itself, and no frame
  /// forces the unit idle.
  static void actionsOnly(EnemyAI& ai) {
    ai.enableAI = true;
    ai.ActiveAIStates.clear();
  }

  static Animator& clips(EnemyAI& ai) { return *ai.animator->animator; }
  /// A trigger set and not yet taken by the state machine.
  static bool fired(EnemyAI& ai, const char* trigger) { return clips(ai).getBool(trigger); }
  /// The attack trigger waiting ("" for none); clears them all.
  static std::string firedAttack(EnemyAI& ai) {
    std::string found;
    for (const char* t : kAttackTriggers)
      if (fired(ai, t)) {
        found = t;
        clips(ai).resetTrigger(t);
      }
    return found;
  }
  static int hp(EnemyAI& ai) { return ai.gameObject().getComponent<HealthSystem>()->CurrentHp; }

  /// Runs frames until `done` holds or `seconds` of game time have passed; true when it held.
  template <class F>
  bool runUntil(F done, double seconds) {
    const double end = engine.time().time() + seconds;
    while (!done()) {
      if (engine.time().time() > end) return false;
      engine.tick();
    }
    return true;
  }
  void runFor(double seconds) {
    runUntil([] { return false; }, seconds);
  }
};

/// An attack record for the tests.
inline DamageObject attack(const char* trigger, int damage, GameObject* inflictor = nullptr) {
  DamageObject d(damage, inflictor);
  d.animTrigger = trigger;
  d.duration = 0.5f;
  d.CollSize = 0.9f;
  d.collDistance = 0.8f;
  d.collHeight = 1.2f;
  return d;
}

}  // namespace qv::test
