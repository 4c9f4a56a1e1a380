// The cleared area of a wave, made a trigger: the player walking into it starts the next wave,
// once.
#pragma once

#include <string>

#include "platform/engine.h"

class EnemyWaveSystem;

class AreaColliderTrigger : public qv::Component {
 public:
  /// The owner, whose StartNewWave runs when the player enters.
  qv::Handle<::EnemyWaveSystem> EnemyWaveSystem;

  std::string typeName() const override { return "AreaColliderTrigger"; }

 protected:
  void onTriggerEnter(qv::Collider& other) override;
};
