// Where attacks look for their targets, for tools that show them (the training lab): every hit
// test of a unit's attack is raised with its box, whatever it finds.
#pragma once

#include "platform/engine.h"
#include "platform/event.h"
#include "platform/math.h"

struct HitVolumeCheck {
  const qv::GameObject* unit = nullptr;  // for the call only
  qv::Vec3 centre;
  qv::Vec3 half;  // half extents, world axes
};

struct HitVolumeProbe {
  static inline qv::Event<const HitVolumeCheck&> onCheck;
};
