// A health pickup lying in the arena: heals the players that come within reach, then is gone.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

class HealthPickup : public qv::Component {
 public:
  /// Hit points given to each player that takes it.
  int RestoreHP = 1;
  /// Played where it was taken; empty for none.
  std::string pickupSFX;
  /// Template shown where it was taken; empty for none.
  std::string pickupEffect;
  float pickUpRange = 1.0f;
  /// The players it watches, collected when the scene starts.
  std::vector<qv::Handle<qv::GameObject>> Players;

  /// Heals the player, then the effect and sound, and the pickup is gone.
  void AddHealthToPlayer(qv::GameObject& player);

  std::string typeName() const override { return "HealthPickup"; }

 protected:
  void start() override;
  void lateUpdate() override;

 private:
  void heal(qv::GameObject& player);
  void consume();
};
