// What the 3D view shows: cameras, procedural mesh renderers, short-lived particle effects, and
// the frame description a backend draws. Everything here is backend-free: the headless build
// keeps the same components and data, and simply never draws them.
//
// Axes are those of the game: +y up, a camera looks along its own +z with +x to the right of
// the screen and +y up. A camera turned half round (looking along world -z) therefore shows
// world -x on the right, as the fight expects.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"  // Color, Plane, ViewPlanes

namespace qv {

// ---------------------------------------------------------------------------------------------
// Small types (colours, planes and view planes are in platform/math.h)

/// A 4×4 matrix, column-major (m[column * 4 + row]), acting on column vectors.
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 identity() { return {}; }
  static Mat4 translation(Vec3 t);
  static Mat4 rotation(Quat q);
  static Mat4 scaling(Vec3 s);
  /// Translation × rotation × scale.
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  /// OpenGL clip space: vertical field of view in degrees, depth -1..1.
  static Mat4 perspective(float fovYDegrees, float aspect, float nearClip, float farClip);

  float operator()(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }
  float& operator()(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
  Mat4 operator*(const Mat4& o) const;
  Vec3 transformPoint(Vec3 p) const;      // with the perspective divide
  Vec3 transformDirection(Vec3 d) const;  // the upper 3×3 only
  /// The inverse of the upper 3×3, transposed: what normals are multiplied by (row-major 3×3).
  std::array<float, 9> normalMatrix() const;
  bool operator==(const Mat4&) const = default;
};

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
};

/// The size in pixels of what cameras draw into: the window's drawable on the desktop, 1280×720
/// headless. The backend sets it every frame; resetAllSingletons() restores 1280×720.
struct ScreenSize {
  int width = 1280;
  int height = 720;
  float aspect() const { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f; }
};
ScreenSize screenSize();
void setScreenSize(int width, int height);

// ---------------------------------------------------------------------------------------------
// Components

/// A perspective camera. The main camera is the first enabled one tagged "MainCamera", else the
/// first enabled one; only the main camera is drawn.
class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  /// What shows where nothing is drawn.
  Color background = Color::hex(0x1b1f3b);

  /// The main camera of the engine, or none.
  static Camera* main(const Engine& engine);

  float aspect() const { return screenSize().aspect(); }
  /// World → OpenGL eye space (right-handed, looking along -z).
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  Mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }
  /// The six view planes in world space, normals inward: left, right, bottom, top, near, far
  /// (testPlanesAabb tells what they see).
  ViewPlanes frustumPlanes() const;
  /// x, y in 0..1 from the bottom-left of the view; z the distance in front of the camera.
  Vec3 worldToViewportPoint(Vec3 world) const;
  /// Pixels from the bottom-left of the screen; z as above.
  Vec3 worldToScreenPoint(Vec3 world) const;
  /// The ray from the camera through a viewport point (0..1 from the bottom-left).
  Ray viewportPointToRay(Vec2 viewport) const;

  std::string typeName() const override { return "Camera"; }

 protected:
  void awake() override;
  void onDestroy() override;
};

enum class MeshShape : std::uint8_t {
  Box,       // size is the full extents
  Sphere,    // an ellipsoid filling size
  Capsule,   // along local y; the caps' radius is half the smaller of size.x and size.z
  Cylinder,  // along local y
  Cone,      // its point at the top (local +y)
  Plane,     // size.x × size.z, facing local +y
  Disc,      // a flat circle of diameter size.x × size.z, facing local +y
  Blob,      // a soft dark disc facing local +y: a shadow that something places on the ground
};

/// Draws one procedural shape with one colour, attached to its object's transform. Disabling it
/// (the death flicker does, many times a second) hides it, and its blob shadow with it.
class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshShape shape_, Vec3 size_, Color color_) : shape(shape_), size(size_), color(color_) {}

  MeshShape shape = MeshShape::Box;
  /// The shape's full extents in the object's local space (before its scale).
  Vec3 size = Vec3::one();
  /// Where the shape's centre sits, and how it is turned, in the object's local space: lets a
  /// bone carry a limb that starts at the joint.
  Vec3 center;
  Quat rotation;
  Color color;
  /// The colour at the top (local +y end) of the shape; without it the shape is one colour.
  std::optional<Color> topColor;
  /// Shaded by the scene's light; unlit shapes (sky, sun) show their colour as it is.
  bool lit = true;
  /// A soft dark disc of this radius drawn on the ground under the object (0: none), smaller
  /// and fainter the higher the object is above the ground.
  float blobShadow = 0;
  /// The ground's height for the blob shadow.
  float groundHeight = 0;

  /// The shape's own matrix: object → world, then the shape's centre, rotation and size.
  Mat4 shapeToWorld() const;

  std::string typeName() const override { return "MeshRenderer"; }

 protected:
  void awake() override;
  void onDestroy() override;
};

/// A short burst of particles (a spark, a flash, a puff of dust) around its object, not turning
/// with it, that removes its object when it has faded.
class ParticleEffect : public Component {
 public:
  struct Style {
    int count = 12;
    float lifetime = 0.35f;         // game seconds a particle lives
    float speedMin = 2, speedMax = 5;
    Vec3 direction = Vec3::up();    // the middle of the burst
    float spreadDegrees = 180;      // half-angle of the cone around direction
    Vec3 gravity{0, -6, 0};
    float drag = 4;                 // speed lost per second, as a fraction
    float sizeStart = 0.12f, sizeEnd = 0.02f;
    float stretch = 0;              // streak length per unit of speed (0: round)
    Color colorStart = Color::hex(0xffffff);
    Color colorEnd = Color::hex(0xffffff, 0);
    bool additive = true;           // glows (sparks) rather than covers (dust)
    float spawnRadius = 0;          // particles start inside this sphere
  };
  struct Particle {
    Vec3 origin;  // from the object's position
    Vec3 velocity;
    float delay = 0;   // seconds after the burst that the particle appears
    float size = 1;    // multiplies the style's sizes
  };
  /// One live particle as drawn this frame.
  struct Sprite {
    Vec3 position;
    Vec3 velocity;
    float size;
    float stretch;
    Color color;
    bool additive;
    bool operator==(const Sprite&) const = default;
  };

  ParticleEffect() = default;
  explicit ParticleEffect(std::vector<Style> layers_) : layers(std::move(layers_)) {}

  /// Bursts made together, e.g. a flash and its sparks.
  std::vector<Style> layers;
  /// Destroy the object once the longest layer has faded.
  bool destroyWhenDone = true;

  /// Game seconds since the burst.
  double age() const;
  /// How long the whole effect lasts.
  float duration() const;
  /// Appends the particles alive now.
  void collect(std::vector<Sprite>& out) const;

  std::string typeName() const override { return "ParticleEffect"; }

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  std::vector<std::vector<Particle>> particles_;
  double born_ = 0;
};

/// The styles of the game's effects.
namespace effects {
ParticleEffect::Style hitFlash();
ParticleEffect::Style hitSparks();
ParticleEffect::Style blockFlash();
ParticleEffect::Style blockSparks();
ParticleEffect::Style dust();
}  // namespace effects

/// Registers the effect templates "HitEffect" (bright orange sparks), "BlockEffect" (a white
/// flash) and "DustEffect" (brown dust); each instance removes itself once faded.
void registerEffectTemplates(Engine& engine);

// ---------------------------------------------------------------------------------------------
// The frame a backend draws

/// Everything the main camera sees this frame, gathered from the live components. A backend
/// draws from this alone, so two equal frames (at one drawable size) are the same picture: a
/// window compares this frame with the one it drew last and skips drawing an unchanged one.
struct RenderFrame {
  struct Mesh {
    MeshShape shape;
    Mat4 model;
    Vec3 size;  // the shape's size (capsules need its proportions)
    Color color;
    Color topColor;
    bool lit;
    bool operator==(const Mesh&) const = default;
  };
  struct Shadow {
    Vec3 center;  // on the ground
    float radius;
    float strength;  // 0..1
    bool operator==(const Shadow&) const = default;
  };

  bool hasCamera = false;
  Mat4 view, projection;
  Vec3 cameraPosition, cameraRight, cameraUp, cameraForward;
  Color background = Color::hex(0x1b1f3b);
  std::vector<Mesh> opaque;
  std::vector<Mesh> transparent;  // far to near
  std::vector<Shadow> shadows;
  std::vector<ParticleEffect::Sprite> particles;

  /// Equal when every field is: a NaN anywhere makes a frame unequal to all, so it is drawn.
  bool operator==(const RenderFrame&) const = default;
};

/// Gathers the frame from the engine's enabled renderers under active objects, seen by the main
/// camera. Without a main camera there is nothing to draw.
void buildRenderFrame(const Engine& engine, RenderFrame& frame);

}  // namespace qv
