// The "Showcase" scene: the arena with two fighters going through their moves and effects, for
// looking at the presentation (and for its reference image). The right third of the screen is
// left free for a panel of widgets.
#pragma once

#include "platform/engine.h"

namespace qv::content {

/// Registers the effect templates and the "Showcase" scene.
void registerShowcase(Engine& engine);

/// Builds the showcase's objects into the current scene.
void buildShowcase(Engine& engine);

}  // namespace qv::content
