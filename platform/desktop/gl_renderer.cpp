#include "platform/desktop/gl_renderer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>

#include "platform/desktop/gl_mesh.h"
#include "platform/desktop/gl_program.h"
#include "platform/desktop/gl_shaders.h"

namespace qv {
namespace {

// The light of every scene: a warm low sun from the top left of the screen and a little in front,
// as the sprites are lit; the sky fills the shade from above, the floor bounces a little back.
const Vec3 kLightDirection = Vec3{0.5f, 0.85f, 0.55f}.normalized();
const Vec3 kLightColor{0.96f, 0.86f, 0.74f};
const Vec3 kSkyAmbient{0.58f, 0.50f, 0.56f};
const Vec3 kGroundAmbient{0.40f, 0.29f, 0.25f};
// Distant things fade towards the dusk haze.
const Vec3 kHazeColor{0.90f, 0.52f, 0.38f};
constexpr float kHazeStart = 14, kHazeEnd = 60, kHazeMax = 0.45f;
const Color kShadowColor = Color::hex(0x24120a);

/// The distance from the eye beyond which no point of a mesh lies: a unit shape's points are
/// within half of its three scaled axes from its centre, whatever the turn or shear.
float farthestPoint(const RenderFrame::Mesh& m, Vec3 eye) {
  const Vec3 centre{m.model(0, 3), m.model(1, 3), m.model(2, 3)};
  const float reach = Vec3{m.model(0, 0), m.model(1, 0), m.model(2, 0)}.length() +
                      Vec3{m.model(0, 1), m.model(1, 1), m.model(2, 1)}.length() +
                      Vec3{m.model(0, 2), m.model(1, 2), m.model(2, 2)}.length();
  return (centre - eye).length() + 0.5f * reach;
}

void setColor(GLint location, Color c) { glUniform4f(location, c.r, c.g, c.b, c.a); }
void setVec3(GLint location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }
void setMatrix(GLint location, const Mat4& m) { glUniformMatrix4fv(location, 1, GL_FALSE, m.m.data()); }

}  // namespace

struct GlRenderer::Program {
  GLuint id = 0;
  ~Program() {
    if (id) glDeleteProgram(id);
  }
  bool build(const char* vertex, const char* fragment, std::string& error) {
    id = buildGlProgram(vertex, fragment, "renderer", error);
    return id != 0;
  }
  GLint at(const char* name) const { return glGetUniformLocation(id, name); }
};

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
  if (!ready_) return;
  meshes_.reset();
  meshProgram_.reset();
  shadowProgram_.reset();
  particleProgram_.reset();
  postProgram_.reset();
  glDeleteVertexArrays(1, &postVao_);
  glDeleteBuffers(1, &quadVbo_);
  glDeleteVertexArrays(1, &quadVao_);
  glDeleteBuffers(1, &particleVbo_);
  glDeleteVertexArrays(1, &particleVao_);
  glDeleteBuffers(1, &instanceVbo_);
  resizeTargets(0, 0);
  keepFrame(0, 0);
  if (inFlight_) glDeleteSync(static_cast<GLsync>(inFlight_));
}

bool GlRenderer::init(const Options& options, std::string& error) {
  options_ = options;
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  const bool software = renderer.find("llvmpipe") != std::string::npos ||
                        renderer.find("softpipe") != std::string::npos || renderer.find("swrast") != std::string::npos;
  smoothing_ = options.smoothing == Smoothing::On || (options.smoothing == Smoothing::Auto && !software);
  meshProgram_ = std::make_unique<Program>();
  shadowProgram_ = std::make_unique<Program>();
  particleProgram_ = std::make_unique<Program>();
  postProgram_ = std::make_unique<Program>();
  // The smoothing pass's program only when it runs: compiling a program costs memory for the
  // life of the context on a software rasteriser.
  if (!meshProgram_->build(gl_shaders::kMeshVertex, gl_shaders::kMeshFragment, error) ||
      !shadowProgram_->build(gl_shaders::kShadowVertex, gl_shaders::kShadowFragment, error) ||
      !particleProgram_->build(gl_shaders::kParticleVertex, gl_shaders::kParticleFragment, error) ||
      (smoothing_ && !postProgram_->build(gl_shaders::kPostVertex, gl_shaders::kPostFragment, error)))
    return false;
  const Program& m = *meshProgram_;
  mesh_ = {m.at("uViewProj"),   m.at("uLightDir"), m.at("uLightColor"), m.at("uSkyAmbient"),
           m.at("uGroundAmbient"), m.at("uEye"),      m.at("uHaze"),       m.at("uHazeRange")};
  glGenBuffers(1, &instanceVbo_);
  shadow_ = {shadowProgram_->at("uModel"), shadowProgram_->at("uViewProj"), shadowProgram_->at("uColor")};
  glGenVertexArrays(1, &postVao_);
  meshes_ = std::make_unique<gl::MeshLibrary>();

  const std::vector<gl::Vertex> quad = gl::shapeVertices(MeshShape::Plane);
  glGenVertexArrays(1, &quadVao_);
  glGenBuffers(1, &quadVbo_);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quad.size() * sizeof(gl::Vertex)), quad.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(gl::Vertex), nullptr);

  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  const GLsizei stride = 9 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
  glBindVertexArray(0);
  ready_ = true;
  return true;
}

void GlRenderer::resizeTargets(int width, int height) {
  if (width == targetWidth_ && height == targetHeight_) return;
  glDeleteFramebuffers(1, &msFbo_);
  glDeleteRenderbuffers(1, &msColor_);
  glDeleteRenderbuffers(1, &msDepth_);
  glDeleteFramebuffers(1, &sceneFbo_);
  glDeleteTextures(1, &sceneColor_);
  glDeleteRenderbuffers(1, &sceneDepth_);
  msFbo_ = msColor_ = msDepth_ = sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
  targetWidth_ = width;
  targetHeight_ = height;
  if (width <= 0 || height <= 0) return;

  auto complete = [](unsigned& fbo) {
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      // Without this target the view is drawn straight into the window instead.
      glDeleteFramebuffers(1, &fbo);
      fbo = 0;
    }
  };
  if (options_.samples > 1) {
    glGenRenderbuffers(1, &msColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, options_.samples, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &msDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, options_.samples, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &msFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
    complete(msFbo_);
  }
  if (smoothing_) {
    glGenTextures(1, &sceneColor_);
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    complete(sceneFbo_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

void GlRenderer::copyFrame(unsigned from, unsigned to, const PixelBox& box) {
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  if (from == 0) glReadBuffer(GL_BACK);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  if (to == 0) glDrawBuffer(GL_BACK);
  glBlitFramebuffer(box.x0, box.y0, box.x1, box.y1, box.x0, box.y0, box.x1, box.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::keepFrame(int width, int height) {
  if (keptFbo_ && width == keptWidth_ && height == keptHeight_) return true;
  glDeleteFramebuffers(1, &keptFbo_);
  glDeleteRenderbuffers(1, &keptColor_);
  keptFbo_ = keptColor_ = 0;
  keptWidth_ = keptHeight_ = 0;
  keptValid_ = false;
  if (width <= 0 || height <= 0) return false;
  glGenRenderbuffers(1, &keptColor_);
  glBindRenderbuffer(GL_RENDERBUFFER, keptColor_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &keptFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, keptFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, keptColor_);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    // Without it every frame is drawn whole, straight into the window.
    keepFrame(0, 0);
    return false;
  }
  keptWidth_ = width;
  keptHeight_ = height;
  return true;
}

void GlRenderer::draw(const Engine& engine, int width, int height) {
  if (!ready_ || width <= 0 || height <= 0) return;
  buildRenderFrame(engine, frame_);
  drawnValid_ = overlayState(drawnOverlays_);
  drawnWidth_ = width;
  drawnHeight_ = height;
  keptValid_ = false;
  redraw_ = {};
  drawFrame(width, height);
}

bool GlRenderer::overlayState(std::vector<std::uint64_t>& out) const {
  out.clear();
  bool known = true;
  if (!options_.overlays) return known;
  for (const Overlay& o : overlays_) {
    out.push_back(static_cast<std::uint64_t>(o.id));
    if (o.revision)
      out.push_back(o.revision());
    else
      known = false;
  }
  return known;
}

bool GlRenderer::overlayDamage(int width, int height, PixelBox& out) const {
  out = {};
  // Both lists are (id, revision) pairs, one for each overlay, when every overlay has a revision.
  if (nextOverlays_.size() != drawnOverlays_.size() || nextOverlays_.size() != 2 * overlays_.size()) return false;
  for (size_t k = 0; k < overlays_.size(); ++k) {
    if (nextOverlays_[2 * k] != drawnOverlays_[2 * k]) return false;
    if (nextOverlays_[2 * k + 1] == drawnOverlays_[2 * k + 1]) continue;
    PixelBox box;
    if (!overlays_[k].damage || !overlays_[k].damage(width, height, box)) return false;
    out.add(box);
  }
  return true;
}

bool GlRenderer::drawIfChanged(const Engine& engine, int width, int height) {
  if (!ready_ || width <= 0 || height <= 0) return false;
  buildRenderFrame(engine, next_);
  const bool overlaysKnown = overlayState(nextOverlays_);
  const bool sameView = drawnValid_ && width == drawnWidth_ && height == drawnHeight_ && next_ == frame_;
  if (sameView && overlaysKnown && nextOverlays_ == drawnOverlays_) return false;
  // Only overlays changed, and they tell where: that part of the kept frame is drawn again.
  PixelBox box;
  const bool partial = sameView && overlaysKnown && keptValid_ && width == keptWidth_ && height == keptHeight_ &&
                       overlayDamage(width, height, box);
  std::swap(frame_, next_);
  std::swap(drawnOverlays_, nextOverlays_);
  drawnValid_ = overlaysKnown;
  drawnWidth_ = width;
  drawnHeight_ = height;
  // New revisions that paint the same pixels: the kept frame and the window still show it.
  if (partial && box.empty()) return false;
  // Every frame is drawn in the window's own framebuffer, so that its pixels are exactly those
  // of a whole frame there; the kept copy only carries them over the swap. A frame whose 3D
  // view did not change is kept, so that the next overlay change can be partial; one whose view
  // changed (a battle's, every frame) is not, and costs no copy.
  const bool keep = !holdKept_ && (partial || sameView) && keepFrame(width, height);
  redraw_ = partial ? Redraw{true, box} : Redraw{};
  if (partial) copyFrame(keptFbo_, 0, PixelBox{0, 0, width, height});
  drawFrame(width, height, partial ? &box : nullptr);
  if (keep) copyFrame(0, keptFbo_, partial ? box : PixelBox{0, 0, width, height});
  keptValid_ = keep;
  return true;
}

void GlRenderer::drawFrame(int width, int height, const PixelBox* box) {
  resizeTargets(width, height);

  // Every pass sets the state it needs from here, whatever the painters left behind. A partial
  // redraw draws every pass as a whole frame would, cut to its box by the scissor test, over
  // the kept copy of the frame before.
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : sceneFbo_);
  glViewport(0, 0, width, height);
  if (box) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(box->x0, box->y0, box->width(), box->height());
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glActiveTexture(GL_TEXTURE0);
  const Color bg = frame_.background;
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (frame_.hasCamera) drawScene();
  finishScene(width, height);
  drawOverlays(width, height, box);
  glDisable(GL_SCISSOR_TEST);
  throttle();
}

void GlRenderer::throttle() {
  // A window's swap waits for the frame before; an offscreen surface's does not, and its frames
  // would pile up in the driver without end. So this frame starts now, and the one before must
  // have finished: one frame in flight while the next is computed.
  GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  if (inFlight_) {
    glClientWaitSync(static_cast<GLsync>(inFlight_), 0, 2'000'000'000);  // nanoseconds: a stuck driver is no reason to hang
    glDeleteSync(static_cast<GLsync>(inFlight_));
  }
  inFlight_ = done;
}

void GlRenderer::finishScene(int width, int height) {
  // Multisamples resolve into the smoothing pass's input, or straight into the window.
  if (msFbo_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo_);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!sceneFbo_) return;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  const Program& p = *postProgram_;
  glUseProgram(p.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  glUniform1i(p.at("uScene"), 0);
  glUniform2f(p.at("uTexel"), 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
  glBindVertexArray(postVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void GlRenderer::drawScene() {
  const Mat4 viewProj = frame_.projection * frame_.view;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  const Program& p = *meshProgram_;
  glUseProgram(p.id);
  setMatrix(mesh_.viewProj, viewProj);
  setVec3(mesh_.lightDir, kLightDirection);
  setVec3(mesh_.lightColor, kLightColor);
  setVec3(mesh_.skyAmbient, kSkyAmbient);
  setVec3(mesh_.groundAmbient, kGroundAmbient);
  setVec3(mesh_.eye, frame_.cameraPosition);
  setVec3(mesh_.haze, kHazeColor);
  glUniform3f(mesh_.hazeRange, kHazeStart, kHazeEnd, kHazeMax);
  prepareInstances();
  for (const Run& run : opaqueRuns_) drawRun(run);

  // Shadows, see-through shapes and particles blend over the solid scene without hiding it.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1, -4);
  drawShadows();
  glDisable(GL_POLYGON_OFFSET_FILL);
  glUseProgram(p.id);
  drawTransparent();
  drawParticles();
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

GlRenderer::Instance GlRenderer::instanceOf(const RenderFrame::Mesh& m) const {
  Instance in{};
  std::copy(m.model.m.begin(), m.model.m.end(), in.model);
  const auto n = m.model.normalMatrix();  // row-major
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row) in.normal[column * 3 + row] = n[static_cast<size_t>(row * 3 + column)];
  const Color c = m.color, t = m.topColor;
  std::copy_n(std::array<float, 4>{c.r, c.g, c.b, c.a}.data(), 4, in.color);
  std::copy_n(std::array<float, 4>{t.r, t.g, t.b, t.a}.data(), 4, in.top);
  in.flags[0] = m.lit ? 1.0f : 0.0f;
  in.flags[1] = m.lit && farthestPoint(m, frame_.cameraPosition) > kHazeStart ? 1.0f : 0.0f;
  return in;
}

namespace {

/// The view mirrors z (camera space has +z forward), so outward faces turn clockwise on screen;
/// a mirrored model turns them back.
bool mirrored(const Mat4& m) {
  const float det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                    m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
  return det < 0;
}

bool twoSided(MeshShape shape) { return shape == MeshShape::Plane || shape == MeshShape::Disc; }

}  // namespace

void GlRenderer::prepareInstances() {
  instances_.clear();
  opaqueRuns_.clear();
  transparentRuns_.clear();
  // Opaque: a run per kind of shape, its members near to far as the frame has them. Kinds go in
  // the order of their nearest member, so the depth test still turns away most hidden pixels.
  std::vector<Run> kinds;
  for (auto& g : groups_) g.clear();
  for (size_t i = 0; i < frame_.opaque.size(); ++i) {
    const RenderFrame::Mesh& m = frame_.opaque[i];
    const gl::MeshBuffer* mesh = &meshes_->get(m.shape, m.size);
    const bool mirror = mirrored(m.model);
    size_t k = 0;
    while (k < kinds.size() && (kinds[k].mesh != mesh || kinds[k].mirrored != mirror)) ++k;
    if (k == kinds.size()) {
      kinds.push_back({mesh, mirror, twoSided(m.shape), 0, 0});
      if (groups_.size() < kinds.size()) groups_.emplace_back();
    }
    groups_[k].push_back(static_cast<int>(i));
  }
  for (size_t k = 0; k < kinds.size(); ++k) {
    Run run = kinds[k];
    run.first = static_cast<int>(instances_.size());
    for (int i : groups_[k]) instances_.push_back(instanceOf(frame_.opaque[static_cast<size_t>(i)]));
    run.count = static_cast<int>(instances_.size()) - run.first;
    opaqueRuns_.push_back(run);
  }
  // See-through: one by one, far to near, as they blend.
  for (const RenderFrame::Mesh& m : frame_.transparent) {
    const bool blob = m.shape == MeshShape::Blob;
    transparentRuns_.push_back({blob ? nullptr : &meshes_->get(m.shape, m.size), mirrored(m.model), twoSided(m.shape),
                                static_cast<int>(instances_.size()), 1});
    instances_.push_back(instanceOf(m));
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
               GL_STREAM_DRAW);
}

void GlRenderer::drawRun(const Run& run) {
  const int vertices = run.mesh->bind();
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const GLsizei stride = sizeof(Instance);
  const size_t base = static_cast<size_t>(run.first) * sizeof(Instance);
  auto attribute = [&](GLuint location, GLint size, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offset));
    glVertexAttribDivisor(location, 1);
  };
  for (GLuint c = 0; c < 4; ++c) attribute(2 + c, 4, offsetof(Instance, model) + c * 4 * sizeof(float));
  for (GLuint c = 0; c < 3; ++c) attribute(6 + c, 3, offsetof(Instance, normal) + c * 3 * sizeof(float));
  attribute(9, 4, offsetof(Instance, color));
  attribute(10, 4, offsetof(Instance, top));
  attribute(11, 2, offsetof(Instance, flags));
  glFrontFace(run.mirrored ? GL_CCW : GL_CW);
  if (run.twoSided) glDisable(GL_CULL_FACE);
  glDrawArraysInstanced(GL_TRIANGLES, 0, vertices, run.count);
  if (run.twoSided) glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
}

void GlRenderer::drawTransparent() {
  const Program& p = *meshProgram_;
  const Mat4 viewProj = frame_.projection * frame_.view;
  for (size_t i = 0; i < transparentRuns_.size(); ++i) {
    const Run& run = transparentRuns_[i];
    if (run.mesh) {
      drawRun(run);
      continue;
    }
    const RenderFrame::Mesh& m = frame_.transparent[i];
    glUseProgram(shadowProgram_->id);
    setMatrix(shadow_.viewProj, viewProj);
    setMatrix(shadow_.model, m.model);
    setColor(shadow_.color, m.color);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glEnable(GL_CULL_FACE);
    glUseProgram(p.id);
  }
}

void GlRenderer::drawShadows() {
  if (frame_.shadows.empty()) return;
  glUseProgram(shadowProgram_->id);
  setMatrix(shadow_.viewProj, frame_.projection * frame_.view);
  const GLint model = shadow_.model, color = shadow_.color;
  glDisable(GL_CULL_FACE);
  glBindVertexArray(quadVao_);
  for (const RenderFrame::Shadow& sh : frame_.shadows) {
    setMatrix(model, Mat4::trs(sh.center, Quat{}, {sh.radius * 2, 1, sh.radius * 2}));
    setColor(color, kShadowColor.withAlpha(sh.strength));
    glDrawArrays(GL_TRIANGLES, 0, 6);
  }
  glEnable(GL_CULL_FACE);
}

void GlRenderer::drawParticles() {
  if (frame_.particles.empty()) return;
  // Glowing sparks go last and add light; dust covers what is behind it. A copy: the frame
  // stays as it was gathered, to be compared with the next.
  particles_ = frame_.particles;
  std::stable_sort(particles_.begin(), particles_.end(),
                   [](const auto& a, const auto& b) { return !a.additive && b.additive; });
  particleData_.clear();
  const Vec3 forward = frame_.cameraForward;
  size_t additiveFrom = particles_.size();
  for (size_t i = 0; i < particles_.size(); ++i) {
    const ParticleEffect::Sprite& sp = particles_[i];
    if (sp.additive && additiveFrom == particles_.size()) additiveFrom = i;
    // A streak lies along the particle's motion as the camera sees it; a round one faces it.
    Vec3 along = frame_.cameraRight, across = frame_.cameraUp;
    float length = sp.size, width = sp.size;
    if (sp.stretch > 0) {
      Vec3 v = sp.velocity - forward * dot(sp.velocity, forward);
      if (v.length() > 1e-3f) {
        along = v.normalized();
        across = cross(forward, along).normalized();
        length = sp.size + v.length() * sp.stretch;
      }
    }
    const Vec3 a = along * (length * 0.5f), c = across * (width * 0.5f);
    const Vec3 corners[4] = {sp.position - a - c, sp.position + a - c, sp.position + a + c, sp.position - a + c};
    const float uv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k : {0, 1, 2, 0, 2, 3}) {
      particleData_.insert(particleData_.end(), {corners[k].x, corners[k].y, corners[k].z, uv[k][0], uv[k][1],
                                                 sp.color.r, sp.color.g, sp.color.b, sp.color.a});
    }
  }
  const Program& p = *particleProgram_;
  glUseProgram(p.id);
  setMatrix(p.at("uViewProj"), frame_.projection * frame_.view);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleData_.size() * sizeof(float)), particleData_.data(),
               GL_STREAM_DRAW);
  const GLsizei total = static_cast<GLsizei>(particles_.size() * 6);
  const GLsizei covering = static_cast<GLsizei>(additiveFrom * 6);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (covering > 0) glDrawArrays(GL_TRIANGLES, 0, covering);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  if (total > covering) glDrawArrays(GL_TRIANGLES, covering, total - covering);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_CULL_FACE);
}

void GlRenderer::drawOverlays(int width, int height, const PixelBox* box) {
  if (!options_.overlays || overlays_.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(0);
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE0);
  // A copy: painters may add or remove painters while they paint.
  const std::vector<Overlay> painters = overlays_;
  for (const Overlay& o : painters) {
    // Each painter gets the box, whatever the one before left.
    if (box) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(box->x0, box->y0, box->width(), box->height());
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    o.painter(width, height);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

int GlRenderer::addOverlay(OverlayPainter painter, int order, OverlayRevision revision, OverlayDamage damage) {
  const int id = nextOverlayId_++;
  auto at = std::upper_bound(overlays_.begin(), overlays_.end(), order,
                             [](int o, const Overlay& item) { return o < item.order; });
  overlays_.insert(at, Overlay{id, order, std::move(painter), std::move(revision), std::move(damage)});
  return id;
}

void GlRenderer::removeOverlay(int id) {
  std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

}  // namespace qv
