#include "game/combat/units/main_camera.h"

#include "game/combat/units/cam_shake.h"
#include "platform/render.h"

std::optional<qv::Vec3> mainCameraPosition(const qv::Engine& engine) {
  const qv::Camera* camera = qv::Camera::main(engine);
  if (!camera) return std::nullopt;
  return camera->transform().position();
}

bool boxInMainCameraView(const qv::Engine& engine, const qv::Bounds& box, qv::ViewPlanes& planes) {
  const qv::Camera* camera = qv::Camera::main(engine);
  if (!camera) return true;
  planes = camera->frustumPlanes();
  return qv::testPlanesAabb(planes, box);
}

void shakeMainCamera(const qv::Engine& engine, float intensity) {
  const qv::Camera* camera = qv::Camera::main(engine);
  if (!camera) return;
  if (auto* shake = camera->gameObject().getComponent<CamShake>()) shake->Shake(intensity);
}
