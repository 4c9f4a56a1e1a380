#include "platform/desktop/gl_mesh.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qv::gl {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kRoundSegments = 14;  // around spheres, capsules and cylinders

class Builder {
 public:
  explicit Builder(bool flat) : flat_(flat) {}

  /// Adds a triangle facing away from the centre (flat shapes: facing +y).
  void triangle(Vec3 a, Vec3 b, Vec3 c) {
    Vec3 n = cross(b - a, c - a);
    if (n.sqrLength() < 1e-14f) return;  // a degenerate sliver at a pole
    const Vec3 outward = flat_ ? Vec3::up() : (a + b + c) / 3.0f;
    if (dot(n, outward) < 0) {
      std::swap(b, c);
      n = -n;
    }
    n = n.normalized();
    out.push_back({a, n});
    out.push_back({b, n});
    out.push_back({c, n});
  }
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }

  std::vector<Vertex> out;

 private:
  bool flat_;
};

Vec3 ring(float angle, float radius, float y) { return {std::cos(angle) * radius, y, std::sin(angle) * radius}; }

/// A surface of revolution about y through the given (radius, height) profile, bottom to top.
void lathe(Builder& b, const std::vector<Vec2>& profile, int segments) {
  for (int s = 0; s < segments; ++s) {
    float a0 = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    float a1 = 2 * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
      Vec2 p = profile[i], q = profile[i + 1];
      b.quad(ring(a0, p.x, p.y), ring(a1, p.x, p.y), ring(a1, q.x, q.y), ring(a0, q.x, q.y));
    }
  }
}

/// Quarter circle from the equator (t = 0) to the pole (t = 1) of an ellipsoid cap.
std::vector<Vec2> cap(float radius, float baseY, float height, int rings, bool top) {
  std::vector<Vec2> pts;
  for (int i = 0; i <= rings; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(rings) * kPi * 0.5f;
    pts.push_back({radius * std::cos(t), baseY + (top ? 1.0f : -1.0f) * height * std::sin(t)});
  }
  return pts;
}

}  // namespace

std::vector<Vertex> shapeVertices(MeshShape shape, float capsuleRatio) {
  const bool flat = shape == MeshShape::Plane || shape == MeshShape::Disc || shape == MeshShape::Blob;
  Builder b(flat);
  const float h = 0.5f;
  switch (shape) {
    case MeshShape::Box: {
      const Vec3 c[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                         {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
      b.quad(c[0], c[1], c[2], c[3]);
      b.quad(c[4], c[5], c[6], c[7]);
      b.quad(c[0], c[1], c[5], c[4]);
      b.quad(c[3], c[2], c[6], c[7]);
      b.quad(c[0], c[3], c[7], c[4]);
      b.quad(c[1], c[2], c[6], c[5]);
      break;
    }
    case MeshShape::Sphere: {
      std::vector<Vec2> profile = cap(h, 0, h, 5, false);
      std::reverse(profile.begin(), profile.end());
      auto top = cap(h, 0, h, 5, true);
      profile.insert(profile.end(), top.begin() + 1, top.end());
      lathe(b, profile, kRoundSegments + 2);
      break;
    }
    case MeshShape::Capsule: {
      // In unit coordinates the caps are 0.5 / ratio high, so that they are round at size.
      const float ratio = std::max(1.0f, capsuleRatio);
      const float capHeight = h / ratio;
      std::vector<Vec2> profile = cap(h, -h + capHeight, capHeight, 3, false);
      std::reverse(profile.begin(), profile.end());
      auto top = cap(h, h - capHeight, capHeight, 3, true);
      profile.insert(profile.end(), top.begin(), top.end());
      lathe(b, profile, kRoundSegments);
      break;
    }
    case MeshShape::Cylinder: {
      lathe(b, {{0, -h}, {h, -h}, {h, h}, {0, h}}, kRoundSegments);
      break;
    }
    case MeshShape::Cone: {
      lathe(b, {{0, -h}, {h, -h}, {0, h}}, kRoundSegments);
      break;
    }
    case MeshShape::Plane:
    case MeshShape::Blob:
      b.quad({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h});
      break;
    case MeshShape::Disc: {
      const int n = 28;
      for (int s = 0; s < n; ++s) {
        float a0 = 2 * kPi * static_cast<float>(s) / n, a1 = 2 * kPi * static_cast<float>(s + 1) / n;
        b.triangle({0, 0, 0}, ring(a0, h, 0), ring(a1, h, 0));
      }
      break;
    }
  }
  return std::move(b.out);
}

MeshBuffer::MeshBuffer(const std::vector<Vertex>& vertices) : count_(static_cast<int>(vertices.size())) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glBindVertexArray(0);
}

MeshBuffer::~MeshBuffer() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

int MeshBuffer::bind() const {
  glBindVertexArray(vao_);
  return count_;
}

void MeshBuffer::draw() const {
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, count_);
}

const MeshBuffer& MeshLibrary::get(MeshShape shape, Vec3 size) {
  if (shape == MeshShape::Capsule) {
    float diameter = std::min(size.x, size.z);
    float ratio = diameter > 1e-6f ? size.y / diameter : 1.0f;
    int key = std::clamp(static_cast<int>(std::lround(ratio * 20)), 20, 400);
    auto& slot = capsules_[key];
    if (!slot) slot = std::make_unique<MeshBuffer>(shapeVertices(shape, static_cast<float>(key) / 20.0f));
    return *slot;
  }
  auto& slot = fixed_[static_cast<int>(shape)];
  if (!slot) slot = std::make_unique<MeshBuffer>(shapeVertices(shape));
  return *slot;
}

}  // namespace qv::gl
