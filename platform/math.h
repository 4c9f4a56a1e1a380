// Small value types shared by the engine, physics, animation, render, the UI and the game:
// vectors, rotations, colours, rectangles, boxes and the view planes of a camera.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace qv {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrLength() const { return x * x + y * y + z * z; }
  /// The unit vector along this one; zero stays zero.
  Vec3 normalized() const {
    float l = length();
    return l > 1e-6f ? *this / l : Vec3{};
  }

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 down() { return {0, -1, 0}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 left() { return {-1, 0, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 back() { return {0, 0, -1}; }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
constexpr float lerp(float a, float b, float t) { return a + (b - a) * t; }
constexpr float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

/// Unit quaternion rotation.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;

  static constexpr Quat identity() { return {}; }
  static Quat axisAngle(Vec3 axis, float degrees) {
    Vec3 a = axis.normalized();
    float h = degrees * 3.14159265358979f / 360.0f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  /// Rotation by Euler angles in degrees, applied z, then x, then y.
  static Quat euler(float xDeg, float yDeg, float zDeg) {
    return axisAngle(Vec3::up(), yDeg) * axisAngle(Vec3::right(), xDeg) * axisAngle(Vec3::forward(), zDeg);
  }
  /// The rotation that turns +z to `forward` with +y as close to `up` as possible.
  static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());

  constexpr Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  constexpr Vec3 operator*(Vec3 v) const {
    Vec3 q{x, y, z};
    Vec3 t = cross(q, v) * 2.0f;
    return v + t * w + cross(q, t);
  }
  constexpr Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
  }
};

/// Spherical interpolation along the shorter arc.
Quat slerp(Quat a, Quat b, float t);

// ---------------------------------------------------------------------------------------------
// Colours and rectangles

/// A colour: sRGB, straight alpha.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  /// A colour from 0xRRGGBB and an alpha.
  static constexpr Color hex(std::uint32_t rgb, float alpha = 1) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
  constexpr bool operator==(const Color&) const = default;
};

/// An axis-aligned rectangle: (x, y) is the bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  static constexpr Rect fromMinMax(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vec2 min() const { return {x, y}; }
  constexpr Vec2 max() const { return {x + width, y + height}; }
  constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vec2 size() const { return {width, height}; }
  constexpr bool empty() const { return !(width > 0) || !(height > 0); }
  /// Inclusive of the bottom and left edges, exclusive of the top and right.
  constexpr bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  /// The overlap of two rectangles (empty when they do not meet).
  Rect intersect(const Rect& o) const;
  constexpr bool operator==(const Rect&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Boxes and view planes

/// An axis-aligned box given by its centre and half sizes.
struct Bounds {
  Vec3 center;
  Vec3 extents;

  static Bounds fromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool contains(Vec3 p) const {
    return std::abs(p.x - center.x) <= extents.x && std::abs(p.y - center.y) <= extents.y &&
           std::abs(p.z - center.z) <= extents.z;
  }
  bool intersects(const Bounds& o) const {
    return std::abs(center.x - o.center.x) <= extents.x + o.extents.x &&
           std::abs(center.y - o.center.y) <= extents.y + o.extents.y &&
           std::abs(center.z - o.center.z) <= extents.z + o.extents.z;
  }
};

/// A plane dot(normal, p) + distance = 0; the side the normal points to is the inside.
struct Plane {
  Vec3 normal;
  float distance = 0;
  /// Signed distance of a point, positive inside.
  float signedDistance(Vec3 p) const { return dot(normal, p) + distance; }
};

/// Left, right, bottom, top, near, far; normals point into the view volume.
using ViewPlanes = std::array<Plane, 6>;

/// The six view planes of a perspective camera at `position` looking along rotation × +z, with
/// a vertical field of view in degrees, width / height `aspect` and the near and far distances.
ViewPlanes viewPlanes(Vec3 position, Quat rotation, float verticalFovDegrees, float aspect, float nearDistance,
                      float farDistance);

/// True when the box is inside or cuts every plane. Conservative, as usual for this test: a box
/// just outside a corner of the view volume may also count.
bool testPlanesAabb(const ViewPlanes& planes, const Bounds& box);

}  // namespace qv
