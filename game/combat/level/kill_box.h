// A volume that removes whatever falls into it (a pit, the water off a dock) and can restart
// the level when the player or an enemy is caught.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/routine.h"

class KillBox : public qv::Component {
 public:
  bool RestartOnPlayerKill = false;
  bool RestartOnEnemyKill = false;

  std::string typeName() const override { return "KillBox"; }

 protected:
  void onTriggerEnter(qv::Collider& other) override;

 private:
  qv::Routine RestartRoutine();
  bool restarting_ = false;
};
