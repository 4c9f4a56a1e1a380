// The view volume of a perspective camera as six planes, and boxes tested against them.
#include <cmath>

#include "platform/physics.h"

namespace qv {

namespace {
Plane planeThrough(Vec3 point, Vec3 inwardNormal) {
  const Vec3 n = inwardNormal.normalized();
  return {n, -dot(n, point)};
}
}  // namespace

ViewPlanes viewPlanes(Vec3 position, Quat rotation, float verticalFovDegrees, float aspect, float nearDistance,
                      float farDistance) {
  const Vec3 forward = rotation * Vec3::forward();
  const Vec3 up = rotation * Vec3::up();
  const Vec3 right = rotation * Vec3::right();
  const float tanY = std::tan(verticalFovDegrees * 3.14159265358979f / 360.0f);
  const float tanX = tanY * aspect;
  // Each side plane holds the eye and one edge of the view; its normal leans into the view.
  return {planeThrough(position, right + forward * tanX),   // left
          planeThrough(position, -right + forward * tanX),  // right
          planeThrough(position, up + forward * tanY),      // bottom
          planeThrough(position, -up + forward * tanY),     // top
          planeThrough(position + forward * nearDistance, forward),
          planeThrough(position + forward * farDistance, -forward)};
}

bool testPlanesAabb(const ViewPlanes& planes, const Bounds& box) {
  for (const Plane& p : planes) {
    // The box corner furthest along the normal decides whether any of it is inside.
    const float reach = std::abs(p.normal.x) * box.extents.x + std::abs(p.normal.y) * box.extents.y +
                        std::abs(p.normal.z) * box.extents.z;
    if (p.signedDistance(box.center) + reach < 0) return false;
  }
  return true;
}

}  // namespace qv
