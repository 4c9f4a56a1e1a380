// The Showcase's widget panel: every kind of widget and every named sprite, in the right third.
#pragma once

#include "platform/engine.h"

namespace qv::content {

/// Builds the panel on a canvas of its own.
void buildShowcasePanel(Engine& engine);

}  // namespace qv::content
