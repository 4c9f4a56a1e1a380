// A prop that attacks can hit: it sounds, breaks into its broken copy, may drop an item, and is
// gone.
#pragma once

#include <string>

#include "game/combat/units/damage_object.h"
#include "platform/engine.h"

class BreakableObject : public qv::Component, public IDamagable<DamageObject> {
 public:
  /// Played at the prop on every hit; empty for none.
  std::string hitSFX;
  /// Template of the broken prop, made where the prop stood; empty for none.
  std::string destroyedGO;
  /// Turn the broken copy by the side the blow came from: its +z along world forward times the
  /// sign of (inflictor x - prop x), so that what lies towards its -x falls away from the blow.
  bool orientToImpactDir = false;
  /// Template dropped when it breaks; empty for none.
  std::string spawnItem;
  /// Percent chance that spawnItem drops (0..100).
  float spawnChance = 100;
  /// The first hit removes the prop.
  bool destroyOnHit = false;

  /// Upward speed of a dropped item.
  static constexpr float kDropSpeed = 8.0f;

  void Hit(const DamageObject& d) override;

  std::string typeName() const override { return "BreakableObject"; }

 protected:
  void start() override;

 private:
  void showBroken(const DamageObject& d);
  void dropItem();
};
