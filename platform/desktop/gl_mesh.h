// The procedural shapes as faceted triangle lists (one normal per face: the low-poly look) and
// their OpenGL buffers.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/render.h"

namespace qv::gl {

struct Vertex {
  Vec3 position;
  Vec3 normal;
};

/// The shape inside the unit box -0.5..0.5 (flat shapes in the y = 0 plane), its triangles
/// wound counter-clockwise about their outward normal. `capsuleRatio` is a capsule's height
/// over its diameter; it keeps the caps round once the unit shape is stretched to size.
std::vector<Vertex> shapeVertices(MeshShape shape, float capsuleRatio = 2);

/// One shape uploaded to a vertex array.
class MeshBuffer {
 public:
  explicit MeshBuffer(const std::vector<Vertex>& vertices);
  ~MeshBuffer();
  MeshBuffer(const MeshBuffer&) = delete;
  MeshBuffer& operator=(const MeshBuffer&) = delete;
  void draw() const;
  /// Binds its vertex array (for instance attributes to be added) and gives its vertex count.
  int bind() const;

 private:
  unsigned vao_ = 0, vbo_ = 0;
  int count_ = 0;
};

/// The uploaded shapes, capsules by proportion; made on first use. Needs a current context.
class MeshLibrary {
 public:
  const MeshBuffer& get(MeshShape shape, Vec3 size);

 private:
  std::map<int, std::unique_ptr<MeshBuffer>> fixed_;
  std::map<int, std::unique_ptr<MeshBuffer>> capsules_;  // by height / diameter in 1/20 steps
};

}  // namespace qv::gl
