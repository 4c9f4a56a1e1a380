// What the units ask of the scene's main camera: where it is, whether a box is in its view, and
// a shake. Kept in a file of its own so that the units' physics code and the render header stay
// apart.
#pragma once

#include <optional>

#include "platform/engine.h"
#include "platform/math.h"

/// The main camera's world position, or none without a main camera.
std::optional<qv::Vec3> mainCameraPosition(const qv::Engine& engine);

/// True when the box is at least partly inside the main camera's view, or when there is no main
/// camera. The camera's planes are written to `planes` when there is one.
bool boxInMainCameraView(const qv::Engine& engine, const qv::Bounds& box, qv::ViewPlanes& planes);

/// Shakes the main camera with `intensity` when it carries a CamShake; nothing otherwise.
void shakeMainCamera(const qv::Engine& engine, float intensity);
