// Where the player's fighter enters the fight: on creation it makes the chosen fighter from its
// template at its own position.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/math.h"

class PlayerSpawnPoint : public qv::Component {
 public:
  /// The template of the player's chosen fighter; the scene sets it from the fighter loading's
  /// choice before the spawn point wakes. Empty: no fighter, a log line.
  std::string defaultPlayerPrefab;
  /// The fighter made here.
  qv::Handle<qv::GameObject> player;
  /// Where the fighter is made: this object's position on creation.
  qv::Vec3 initialPos;

  /// Makes a fighter from the template at initialPos and keeps it in `player`.
  void loadPlayer(std::string_view templateName);
  /// Puts the fighter back at initialPos, facing Right.
  void resetPosition();

  std::string typeName() const override { return "PlayerSpawnPoint"; }

 protected:
  void awake() override;
};
