#include "platform/math.h"

namespace qv {

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.sqrLength() == 0) return {};
  Vec3 r = cross(up, f).normalized();
  if (r.sqrLength() == 0) r = cross(Vec3::right(), f).normalized();
  Vec3 u = cross(f, r);
  // Rotation matrix with columns r, u, f, turned into a quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat slerp(Quat a, Quat b, float t) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Rect Rect::intersect(const Rect& o) const {
  const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
  if (!(x1 > x0) || !(y1 > y0)) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

// ---------------------------------------------------------------------------------------------
// The view volume of a perspective camera as six planes, and boxes tested against them.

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
