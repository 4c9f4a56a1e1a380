// Lookups of mesh renderers for files that also need the physics header (the two headers cannot
// meet in one file).
#pragma once

#include "platform/engine.h"

/// The MeshRenderer on the object, as a component, or none.
qv::Component* findMeshRenderer(const qv::GameObject& object);
