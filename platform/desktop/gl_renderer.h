// The OpenGL 3.3 renderer of the desktop window: the main camera's view of the scene (lit
// shapes, blob shadows, particles), then the overlay painters (the UI canvas) in 2D on top.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/pixel_box.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace qv {

namespace gl {
class MeshBuffer;
class MeshLibrary;
}

/// Draws 2D on top of the 3D view; gets the drawable size in pixels.
///
/// When it is called: framebuffer 0 is bound, the viewport is (0, 0, width, height), depth test and face culling are off,
/// blending is on with (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), no program and no vertex array are bound
/// and texture unit 0 is active. The scissor test is off, or on with the box of a partial redraw:
/// a painter must not draw outside that box (one that scissors must cut its boxes to it). A
/// painter may change any state but the framebuffer binding, which it must leave at 0: screen
/// capture reads it.
using OverlayPainter = std::function<void(int width, int height)>;
/// Tells whether a painter has something new: a number that changes whenever what it would
/// paint does (the UI's draw-list revision).
using OverlayRevision = std::function<std::uint64_t()>;
/// For a painter whose revision moved: the pixels that painting now would change against what
/// it painted last, or false when it cannot tell (then the whole frame is drawn again).
using OverlayDamage = std::function<bool(int width, int height, PixelBox& out)>;

class GlRenderer {
 public:
  /// Edge smoothing (and a faint vignette) in a pass after the 3D view. Cheap on a graphics
  /// card; on a software rasteriser the extra pass alone costs more than the scene, so Auto
  /// leaves it out there.
  enum class Smoothing { Auto, On, Off };
  struct Options {
    int samples = 0;  // multisampling of the 3D view; 0 or 1 for none (slow in software too)
    Smoothing smoothing = Smoothing::Auto;
    bool overlays = true;
  };

  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Compiles the shaders; needs a current OpenGL 3.3 core context. False with a reason.
  bool init(const Options& options, std::string& error);
  /// Draws a whole frame into framebuffer 0 at the given drawable size.
  void draw(const Engine& engine, int width, int height);
  /// Draws a frame only when it would differ from the last one drawn: another 3D scene
  /// (RenderFrame), another size, an overlay with a new revision or without one, or after
  /// invalidate(). True when it drew (into framebuffer 0, whole).
  ///
  /// Where only overlays changed and each of them tells its damage, only the union of their
  /// damage is drawn again: the frame before, kept in a framebuffer of the window's size, is
  /// copied into framebuffer 0 (its back buffer holds nothing after a swap), the damage is drawn
  /// over it there, and copied back into the kept frame. Its pixels are those a whole frame
  /// would have. A frame whose 3D view changed is drawn whole and not kept, as draw() does.
  bool drawIfChanged(const Engine& engine, int width, int height);
  /// The next drawIfChanged draws, whatever changed (the window's pixels were lost).
  void invalidate() { drawnValid_ = false; }
  /// While held, drawIfChanged keeps no frame, so every change is drawn whole. The first copy
  /// into or out of the kept frame makes a software rasteriser build its copy shaders (about
  /// 90 ms, once): held while the start streams in, that frame comes after.
  void holdKeptFrames(bool hold) { holdKept_ = hold; }

  /// Adds a painter called after the 3D pass, in ascending `order`, equal orders in the order
  /// added. Returns an id for removeOverlay. Painters may add or remove painters while painting;
  /// changes take effect from the next frame. Without a revision the painter is taken to change
  /// every frame; without a damage a new revision draws the whole frame again.
  int addOverlay(OverlayPainter painter, int order = 0, OverlayRevision revision = {}, OverlayDamage damage = {});
  void removeOverlay(int id);

  /// The last frame's scene as drawn (tests, benchmarks).
  const RenderFrame& lastFrame() const { return frame_; }
  /// What the last drawing drew: the whole frame, or only `box` of it (tests, benchmarks).
  struct Redraw {
    bool partial = false;
    PixelBox box;
  };
  const Redraw& lastRedraw() const { return redraw_; }
  /// Whether the smoothing pass runs (Auto decided when the renderer started).
  bool smoothing() const { return smoothing_; }

 private:
  struct Program;
  struct Overlay {
    int id;
    int order;
    OverlayPainter painter;
    OverlayRevision revision;
    OverlayDamage damage;
  };
  /// One shape as the mesh program's instance attributes read it.
  struct Instance {
    float model[16];
    float normal[9];  // columns
    float color[4], top[4];
    float flags[2];  // lit, hazed
  };
  /// Instances drawn with one call: one shape, one winding.
  struct Run {
    const gl::MeshBuffer* mesh;
    bool mirrored, twoSided;
    int first, count;
  };
  void resizeTargets(int width, int height);
  /// The kept frame at the drawable's size; false when the driver cannot make one.
  bool keepFrame(int width, int height);
  /// Draws into framebuffer 0: the whole frame, or only `box` of it.
  void drawFrame(int width, int height, const PixelBox* box = nullptr);
  /// Copies a box of pixels between framebuffers (0: the window's back buffer).
  static void copyFrame(unsigned from, unsigned to, const PixelBox& box);
  /// The overlays and their revisions now; false when one of them has none.
  bool overlayState(std::vector<std::uint64_t>& out) const;
  /// The union of the damage of the overlays whose revision moved since the frame drawn;
  /// false when one of them cannot tell or the overlays are others.
  bool overlayDamage(int width, int height, PixelBox& out) const;
  void drawScene();
  /// The opaque shapes as runs of instances, each shape's kind together (in the order of their
  /// nearest member), and the see-through ones one by one in their order; uploads them all.
  void prepareInstances();
  Instance instanceOf(const RenderFrame::Mesh& m) const;
  void drawRun(const Run& run);
  void drawTransparent();
  void drawShadows();
  void drawParticles();
  void drawOverlays(int width, int height, const PixelBox* box);
  void finishScene(int width, int height);
  void throttle();

  Options options_;
  bool smoothing_ = false;
  bool ready_ = false;
  RenderFrame frame_;
  bool holdKept_ = false;
  RenderFrame next_;                        // drawIfChanged's candidate, kept to spare allocations
  bool drawnValid_ = false;                 // frame_, drawnSize_ and drawnOverlays_ are on screen
  int drawnWidth_ = 0, drawnHeight_ = 0;
  std::vector<std::uint64_t> drawnOverlays_, nextOverlays_;
  unsigned keptFbo_ = 0, keptColor_ = 0;   // the kept frame of redraws on change
  int keptWidth_ = 0, keptHeight_ = 0;
  bool keptValid_ = false;                  // the kept frame holds the frame drawn last
  Redraw redraw_;
  std::unique_ptr<gl::MeshLibrary> meshes_;
  std::unique_ptr<Program> meshProgram_, shadowProgram_, particleProgram_, postProgram_;
  struct MeshUniforms {
    int viewProj, lightDir, lightColor, skyAmbient, groundAmbient, eye, haze, hazeRange;
  } mesh_{};
  struct ShadowUniforms {
    int model, viewProj, color;
  } shadow_{};
  unsigned quadVao_ = 0, quadVbo_ = 0;          // the unit quad of shadows
  unsigned particleVao_ = 0, particleVbo_ = 0;  // rebuilt every frame
  unsigned postVao_ = 0;                        // the full-screen pass needs a vertex array bound
  unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;       // multisampled 3D view
  unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;  // the 3D view that smoothing reads
  int targetWidth_ = 0, targetHeight_ = 0;
  std::vector<float> particleData_;
  std::vector<ParticleEffect::Sprite> particles_;  // this frame's, in drawing order
  unsigned instanceVbo_ = 0;
  std::vector<Instance> instances_;
  std::vector<Run> opaqueRuns_, transparentRuns_;  // transparentRuns_ has a run per mesh, blobs too
  std::vector<std::vector<int>> groups_;            // scratch of prepareInstances
  void* inFlight_ = nullptr;  // the fence of the previous frame
  std::vector<Overlay> overlays_;
  int nextOverlayId_ = 1;
};

}  // namespace qv
