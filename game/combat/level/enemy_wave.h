// One group of a level's enemies: switched on together, cleared as they die, with the area box
// that bounds the camera while the group is being fought.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

namespace qv {
class BoxCollider;
}

struct EnemyWave {
  std::string WaveName = "Wave";
  /// The wave's area: the camera's limit while the wave is current, then the trigger that
  /// starts the next wave when the player walks into it.
  qv::Handle<qv::BoxCollider> AreaCollider;
  /// The wave's enemies; emptied as they die.
  std::vector<qv::Handle<qv::GameObject>> EnemyList;

  /// Takes the unit off the list when it is there. Entries whose object is gone are dropped too:
  /// they can never die, and would keep the wave from ever being complete.
  void RemoveEnemyFromWave(const qv::GameObject* unit);
  bool waveComplete() const { return EnemyList.empty(); }
};
