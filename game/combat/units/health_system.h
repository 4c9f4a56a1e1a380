// Hit points of a unit, the process-wide health-change event the health bars listen to, and the
// "Death" message at 0.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/event.h"

class HealthSystem : public qv::Component {
 public:
  /// The battle controller overwrites it per opponent and mode; at least 1.
  int MaxHp = 20;
  /// Kept within 0..MaxHp.
  int CurrentHp = 20;
  /// Damage is ignored (training); listeners still hear every hit.
  bool invulnerable = false;

  /// One listener list for every unit: (CurrentHp / MaxHp, the unit). Tell units apart by GO.
  static inline qv::Event<float, qv::GameObject*> onHealthChange;

  /// Takes damage (a negative amount heals, up to MaxHp). At 0 hit points the unit's object
  /// gets "Death" — again on every later call that leaves it at 0, so death handlers keep
  /// their own flag. The event is raised also when invulnerable.
  void SubstractHealth(int damage);
  /// CurrentHp + amount within 0..MaxHp, then the event; no revival logic.
  void AddHealth(int amount);
  /// Raises the event with the current values.
  void SendUpdateEvent();
  /// Full health without an event: listeners see it only with the next change.
  void resumeEnemy();
  bool isDead() const { return CurrentHp == 0; }

  /// (1 / MaxHp) × CurrentHp in single precision; 0 for a MaxHp below 1, which has no
  /// meaningful fraction.
  float percentage() const;

  std::string typeName() const override { return "HealthSystem"; }

 protected:
  void start() override { SendUpdateEvent(); }

 private:
  void setClamped(long long hp);
};
