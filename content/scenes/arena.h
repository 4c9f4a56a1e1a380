// The arena the fights take place in: a wooden courtyard floor between two gatehouse walls, a
// low fence with lanterns behind it, and distant hills under a dusk sky.
#pragma once

#include <functional>

#include "platform/engine.h"
#include "platform/render.h"

namespace qv::content {

/// The floor's extent along the fighting line (x) and in depth (z); its top is at y = 0.
struct ArenaSize {
  float halfLength = 9;
  float halfDepth = 3;
};

/// Builds the arena's objects into the current scene under one root object named "Arena" (layer
/// "Environment") and returns it.
GameObject& buildArena(Engine& engine, ArenaSize size = {});

/// The floor the fighters stand on and invisible walls around it (layer "Environment"), for the
/// scenes where they fight.
void addArenaPhysics(Engine& engine, ArenaSize size = {});

/// What every fighting stage adds after its objects: pickups and fighters passing through each
/// other (a fighter walks onto a pickup instead of pushing it along), the stage's floor and
/// walls (`addPhysics`), and the main camera in the stage's `background` colour. Returns the
/// camera's object.
GameObject& finishFightStage(Engine& engine, const std::function<void()>& addPhysics, Color background);

/// Everything a scene that fights in the arena starts with: the arena, its floor and walls,
/// pickups and fighters passing through each other (a fighter walks onto a pickup instead of
/// pushing it along), and the main camera in the dusk's colour. Returns the camera's object.
GameObject& buildFightStage(Engine& engine, ArenaSize size = {});

}  // namespace qv::content
