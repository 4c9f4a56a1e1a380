// Removes its object a while after the scene starts (effects, one-off sounds).
#pragma once

#include <string>

#include "platform/engine.h"

class TimeToLive : public qv::Component {
 public:
  /// Seconds of game time.
  float LifeTime = 1.0f;

  TimeToLive() { bindMethod("DestroyGO", [this] { DestroyGO(); }); }

  void DestroyGO() { engine().destroy(gameObject()); }

  std::string typeName() const override { return "TimeToLive"; }

 protected:
  void start() override { invoke("DestroyGO", LifeTime); }
};
