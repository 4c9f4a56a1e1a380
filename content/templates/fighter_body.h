// The physical body of a fighter (kept apart from the looks: the physics and render headers do
// not meet in one file).
#pragma once

#include "platform/engine.h"

namespace qv::content {

/// Gives a fighter's root an upright rigid body and a capsule that stands on y = 0.
void addFighterBody(GameObject& root);

}  // namespace qv::content
