#include "game/combat/units/renderer_lookup.h"

#include "platform/render.h"

qv::Component* findMeshRenderer(const qv::GameObject& object) { return object.getComponent<qv::MeshRenderer>(); }
