// The long stages of the level mode, drawn in the arena's style: a floor the fighters cross
// from the left of the screen to the right, a back row of the stage's theme (a courtyard
// fence, house fronts, a harbour, a temple colonnade), timber gates where the areas of the
// waves meet, and a sky of the theme's hour.
#pragma once

#include <vector>

#include "content/scenes/level_data.h"
#include "platform/engine.h"

namespace qv::content {

/// World x of a distance along a stage of that length: the stage starts at +length/2 (the left
/// of the screen, which shows world +x on the left) and ends at -length/2.
inline float stageX(float length, float distance) { return length / 2 - distance; }

/// Builds the stage's look under one root "Stage" (layer "Environment"), its floor and walls,
/// and the main camera; `gates` are the distances where the areas meet. Returns the camera's
/// object.
GameObject& buildLevelStage(Engine& engine, StageTheme theme, float length, const std::vector<float>& gates);

}  // namespace qv::content
