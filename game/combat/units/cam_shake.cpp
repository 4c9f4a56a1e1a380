#include "game/combat/units/cam_shake.h"

#include "platform/random.h"

CamShake::CamShake() {
  // A short jolt that dies away: mostly vertical, a little sideways, hardly any depth.
  camShakeY = {{0.0f, 0.0f, 0, 6}, {0.08f, 0.18f, 0, 0}, {0.2f, -0.12f, 0, 0}, {0.32f, 0.06f, 0, 0}, {0.5f, 0.0f, 0, 0}};
  camShakeX = {{0.0f, 0.0f, 0, 3}, {0.1f, -0.08f, 0, 0}, {0.24f, 0.06f, 0, 0}, {0.5f, 0.0f, 0, 0}};
  camShakeZ = {{0.0f, 0.0f, 0, 0}, {0.15f, 0.03f, 0, 0}, {0.5f, 0.0f, 0, 0}};
}

void CamShake::Shake(float intensity) { startRoutine(DoShake(intensity), "DoShake"); }

int CamShake::getRandomValue() { return qv::Random::global().range(0, 2) == 0 ? -1 : 1; }

qv::Routine CamShake::DoShake(float scale) {
  const float sx = static_cast<float>(getRandomValue());
  const float sy = static_cast<float>(getRandomValue());
  const float sz = static_cast<float>(getRandomValue());
  scale *= multiplier;
  float t = 0;
  while (t < time) {
    qv::Vec3 offset{camShakeX(t) * scale, camShakeY(t) * scale, camShakeZ(t) * scale};
    if (randomize) offset = {offset.x * sx, offset.y * sy, offset.z * sz};
    transform().localPosition = offset;
    t += static_cast<float>(engine().time().deltaTime()) / time;
    co_await qv::nextFrame();
  }
  transform().localPosition = qv::Vec3::zero();
}
