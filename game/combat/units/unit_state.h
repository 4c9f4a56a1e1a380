// The player's unit state, shared by its movement and combat components (the enemy keeps its
// own state field).
#pragma once

#include <string>

#include "game/combat/units/unit_types.h"
#include "platform/engine.h"

class UnitState : public qv::Component {
 public:
  UNITSTATE currentState = UNITSTATE::IDLE;

  void SetState(UNITSTATE state) { currentState = state; }

  std::string typeName() const override { return "UnitState"; }
};
