// A projectile fired by a unit: flies along the fighting line from where it was spawned and
// hits the enemies it passes through.
#pragma once

#include <string>

#include "game/combat/units/damage_object.h"
#include "game/combat/units/unit_links.h"
#include "game/combat/units/unit_types.h"
#include "platform/engine.h"

namespace qv {
class Collider;
}

class Projectile : public qv::Component, public ProjectileLink {
 public:
  /// World units per second along x.
  float speed = 10;
  /// Its sign is the side of x it flies to.
  DIRECTION direction = DIRECTION::Right;
  /// Removed at its first hit; otherwise it flies on through further enemies.
  bool destroyOnHit = false;
  /// Template shown where the projectile appears; empty for none.
  std::string EffectOnSpawn;
  /// What it does to the enemies it hits.
  DamageObject damage;

  void SetDamage(const DamageObject& d) override { damage = d; }
  void linkSetDirection(DIRECTION d) override { direction = d; }

  std::string typeName() const override { return "Projectile"; }

 protected:
  void start() override;
  void onTriggerEnter(qv::Collider& other) override;
};
