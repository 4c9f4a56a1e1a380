// The backend-free side of the 3D view and of screen capture: matrices, cameras, renderers,
// particle effects, the frame description, the screen's size.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "platform/capture.h"
#include "platform/render.h"
#include "platform/singleton.h"

namespace qv {
namespace {

constexpr float kPi = 3.14159265358979f;

Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// ---------------------------------------------------------------------------------------------
// Which cameras, renderers and effects live in which engine. Components join when they wake and
// leave when destroyed, so the frame never searches every component of the scene.

struct Registry {
  std::vector<Camera*> cameras;
  std::vector<MeshRenderer*> renderers;
  std::vector<ParticleEffect*> effects;
  bool empty() const { return cameras.empty() && renderers.empty() && effects.empty(); }
};

std::unordered_map<const Engine*, Registry>& registries() {
  static ProcessValue<std::unordered_map<const Engine*, Registry>> all;
  return all.get();
}

const Registry* registryOf(const Engine& engine) {
  auto it = registries().find(&engine);
  return it == registries().end() ? nullptr : &it->second;
}

template <class T>
void join(const Engine& engine, std::vector<T*> Registry::*list, T* item) {
  (registries()[&engine].*list).push_back(item);
}

template <class T>
void leave(const Engine& engine, std::vector<T*> Registry::*list, T* item) {
  auto it = registries().find(&engine);
  if (it == registries().end()) return;
  std::erase(it->second.*list, item);
  if (it->second.empty()) registries().erase(it);
}

Mat4 worldMatrix(const Transform& t) {
  Mat4 local = Mat4::trs(t.localPosition, t.localRotation, t.localScale);
  return t.parent() ? worldMatrix(*t.parent()) * local : local;
}

// A small generator of its own, so that effects never draw from the game's seeded sequence.
struct SplitMix {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
  float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
};

/// A unit vector inside the cone of half-angle `spreadDegrees` around `axis`.
Vec3 coneDirection(SplitMix& rng, Vec3 axis, float spreadDegrees) {
  Vec3 d = axis.normalized();
  if (d.sqrLength() == 0) d = Vec3::up();
  Vec3 helper = std::fabs(d.y) < 0.9f ? Vec3::up() : Vec3::right();
  Vec3 u = cross(helper, d).normalized();
  Vec3 v = cross(d, u);
  float cosT = lerp(1.0f, std::cos(spreadDegrees * kPi / 180.0f), rng.unit());
  float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
  float phi = 2 * kPi * rng.unit();
  return d * cosT + u * (sinT * std::cos(phi)) + v * (sinT * std::sin(phi));
}

ScreenSize& screenSlot() {
  static ProcessValue<ScreenSize> size;
  return size.get();
}

ScreenReader*& readerSlot() {
  static ProcessValue<ScreenReader*> reader;
  return reader.get();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Matrices

Mat4 Mat4::translation(Vec3 t) {
  Mat4 r;
  r(0, 3) = t.x;
  r(1, 3) = t.y;
  r(2, 3) = t.z;
  return r;
}

Mat4 Mat4::rotation(Quat q) {
  Mat4 r;
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r(0, 0) = 1 - 2 * (yy + zz);
  r(0, 1) = 2 * (xy - wz);
  r(0, 2) = 2 * (xz + wy);
  r(1, 0) = 2 * (xy + wz);
  r(1, 1) = 1 - 2 * (xx + zz);
  r(1, 2) = 2 * (yz - wx);
  r(2, 0) = 2 * (xz - wy);
  r(2, 1) = 2 * (yz + wx);
  r(2, 2) = 1 - 2 * (xx + yy);
  return r;
}

Mat4 Mat4::scaling(Vec3 s) {
  Mat4 r;
  r(0, 0) = s.x;
  r(1, 1) = s.y;
  r(2, 2) = s.z;
  return r;
}

Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Mat4 r = rotation(q);
  for (int row = 0; row < 3; ++row) {
    r(row, 0) *= s.x;
    r(row, 1) *= s.y;
    r(row, 2) *= s.z;
  }
  r(0, 3) = t.x;
  r(1, 3) = t.y;
  r(2, 3) = t.z;
  return r;
}

Mat4 Mat4::perspective(float fovYDegrees, float aspect, float nearClip, float farClip) {
  const float f = 1.0f / std::tan(fovYDegrees * kPi / 360.0f);
  Mat4 r;
  r(0, 0) = f / aspect;
  r(1, 1) = f;
  r(2, 2) = (farClip + nearClip) / (nearClip - farClip);
  r(2, 3) = 2 * farClip * nearClip / (nearClip - farClip);
  r(3, 2) = -1;
  r(3, 3) = 0;
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += (*this)(row, k) * o(k, col);
      r(row, col) = sum;
    }
  return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  const Mat4& a = *this;
  float x = a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3);
  float y = a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3);
  float z = a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3);
  float w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
  return std::fabs(w) > 1e-12f ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

Vec3 Mat4::transformDirection(Vec3 d) const {
  const Mat4& a = *this;
  return {a(0, 0) * d.x + a(0, 1) * d.y + a(0, 2) * d.z, a(1, 0) * d.x + a(1, 1) * d.y + a(1, 2) * d.z,
          a(2, 0) * d.x + a(2, 1) * d.y + a(2, 2) * d.z};
}

std::array<float, 9> Mat4::normalMatrix() const {
  const Mat4& a = *this;
  // The cofactor matrix of the 3×3 is its inverse transposed, times the determinant; the scale
  // of a normal does not matter, only the sign, so divide by |det| only to keep it tidy.
  std::array<float, 9> c{
      a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1), a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2), a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0),
      a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2), a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0), a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1),
      a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1), a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2), a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)};
  float det = a(0, 0) * c[0] + a(0, 1) * c[1] + a(0, 2) * c[2];
  float s = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
  for (float& v : c) v *= s;
  return c;
}

ScreenSize screenSize() { return screenSlot(); }

void setScreenSize(int width, int height) {
  if (width > 0 && height > 0) screenSlot() = ScreenSize{width, height};
}

// ---------------------------------------------------------------------------------------------
// Camera

Camera* Camera::main(const Engine& engine) {
  const Registry* reg = registryOf(engine);
  if (!reg) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : reg->cameras) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().compareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

void Camera::awake() { join(engine(), &Registry::cameras, this); }
void Camera::onDestroy() { leave(engine(), &Registry::cameras, this); }

Mat4 Camera::viewMatrix() const {
  // Camera space has +z forward; eye space looks along -z, hence the mirror in z.
  Mat4 flip = Mat4::scaling({1, 1, -1});
  return flip * Mat4::rotation(transform().rotation().inverse()) * Mat4::translation(-transform().position());
}

Mat4 Camera::projectionMatrix() const { return Mat4::perspective(fieldOfView, aspect(), nearClip, farClip); }

ViewPlanes Camera::frustumPlanes() const {
  const Mat4 m = viewProjection();
  auto row = [&](int r) { return std::array<float, 4>{m(r, 0), m(r, 1), m(r, 2), m(r, 3)}; };
  const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto plane = [&](const std::array<float, 4>& a, float sign) {
    Vec3 n{r3[0] + sign * a[0], r3[1] + sign * a[1], r3[2] + sign * a[2]};
    float d = r3[3] + sign * a[3];
    float len = n.length();
    return len > 0 ? Plane{n / len, d / len} : Plane{};
  };
  return {plane(r0, 1), plane(r0, -1), plane(r1, 1), plane(r1, -1), plane(r2, 1), plane(r2, -1)};
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  Vec3 ndc = viewProjection().transformPoint(world);
  float depth = dot(world - transform().position(), transform().forward());
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, depth};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  Vec3 v = worldToViewportPoint(world);
  ScreenSize s = screenSize();
  return {v.x * static_cast<float>(s.width), v.y * static_cast<float>(s.height), v.z};
}

Ray Camera::viewportPointToRay(Vec2 viewport) const {
  const float tanHalf = std::tan(fieldOfView * kPi / 360.0f);
  Vec3 local{(2 * viewport.x - 1) * tanHalf * aspect(), (2 * viewport.y - 1) * tanHalf, 1};
  Quat rot = transform().rotation();
  return {transform().position() + rot * (local * nearClip), (rot * local).normalized()};
}

// ---------------------------------------------------------------------------------------------
// Mesh renderer

void MeshRenderer::awake() { join(engine(), &Registry::renderers, this); }
void MeshRenderer::onDestroy() { leave(engine(), &Registry::renderers, this); }

Mat4 MeshRenderer::shapeToWorld() const {
  Vec3 s = size;
  if (shape == MeshShape::Plane || shape == MeshShape::Disc || shape == MeshShape::Blob) s.y = 1;
  return worldMatrix(transform()) * Mat4::trs(center, rotation, s);
}

// ---------------------------------------------------------------------------------------------
// Particle effects

void ParticleEffect::awake() {
  join(engine(), &Registry::effects, this);
  born_ = engine().time().time();
  SplitMix rng{gameObject().id() * 0x2545F4914F6CDD1Dull + 17};
  const Quat turn = transform().rotation();
  particles_.clear();
  for (const Style& style : layers) {
    auto& list = particles_.emplace_back();
    for (int i = 0; i < style.count; ++i) {
      Particle p;
      if (style.spawnRadius > 0) p.origin += coneDirection(rng, Vec3::up(), 180) * (style.spawnRadius * rng.unit());
      float speed = rng.range(style.speedMin, style.speedMax);
      p.velocity = coneDirection(rng, turn * style.direction, style.spreadDegrees) * speed;
      p.size = rng.range(0.7f, 1.3f);
      p.delay = i > 0 ? rng.range(0.0f, 0.04f) : 0.0f;  // the first shows at once
      list.push_back(p);
    }
  }
  if (destroyWhenDone) engine().destroy(gameObject(), duration());
}

void ParticleEffect::onDestroy() { leave(engine(), &Registry::effects, this); }

double ParticleEffect::age() const { return engine().time().time() - born_; }

float ParticleEffect::duration() const {
  float longest = 0;
  for (const Style& s : layers) longest = std::max(longest, s.lifetime + (s.count > 1 ? 0.04f : 0.0f));
  return longest;
}

void ParticleEffect::collect(std::vector<Sprite>& out) const {
  const float now = static_cast<float>(age());
  const Vec3 at = transform().position();
  for (size_t l = 0; l < layers.size() && l < particles_.size(); ++l) {
    const Style& s = layers[l];
    for (const Particle& p : particles_[l]) {
      float t = now - p.delay;
      if (t < 0 || t > s.lifetime || s.lifetime <= 0) continue;
      float u = t / s.lifetime;
      // Drag slows the particle exponentially: the distance travelled is v (1 - e^-kt) / k.
      float decay = std::exp(-s.drag * t);
      float travel = s.drag > 0 ? (1 - decay) / s.drag : t;
      Sprite sp;
      sp.position = at + p.origin + p.velocity * travel + s.gravity * (0.5f * t * t);
      sp.velocity = p.velocity * decay + s.gravity * t;
      sp.size = lerp(s.sizeStart, s.sizeEnd, u) * p.size;
      sp.stretch = s.stretch;
      sp.color = mix(s.colorStart, s.colorEnd, u);
      sp.additive = s.additive;
      out.push_back(sp);
    }
  }
}

namespace effects {

ParticleEffect::Style hitFlash() {
  ParticleEffect::Style s;
  s.count = 1;
  s.lifetime = 0.12f;
  s.speedMin = s.speedMax = 0;
  s.gravity = {};
  s.sizeStart = 0.55f;
  s.sizeEnd = 0.9f;
  s.colorStart = Color::hex(0xfff3c4, 1);
  s.colorEnd = Color::hex(0xff9a3c, 0);
  return s;
}

ParticleEffect::Style hitSparks() {
  ParticleEffect::Style s;
  s.count = 14;
  s.lifetime = 0.3f;
  s.speedMin = 4;
  s.speedMax = 9;
  s.gravity = {0, -9, 0};
  s.drag = 5;
  s.sizeStart = 0.07f;
  s.sizeEnd = 0.025f;
  s.stretch = 0.05f;
  s.colorStart = Color::hex(0xffe08a, 1);
  s.colorEnd = Color::hex(0xe0482b, 0);
  return s;
}

ParticleEffect::Style blockFlash() {
  ParticleEffect::Style s = hitFlash();
  s.lifetime = 0.15f;
  s.sizeStart = 0.5f;
  s.sizeEnd = 0.8f;
  s.colorStart = Color::hex(0xffffff, 0.95f);
  s.colorEnd = Color::hex(0xcfe0ff, 0);
  return s;
}

ParticleEffect::Style blockSparks() {
  ParticleEffect::Style s = hitSparks();
  s.count = 8;
  s.lifetime = 0.2f;
  s.speedMin = 3;
  s.speedMax = 6;
  s.stretch = 0.035f;
  s.colorStart = Color::hex(0xffffff, 1);
  s.colorEnd = Color::hex(0xbcd0ff, 0);
  return s;
}

ParticleEffect::Style dust() {
  ParticleEffect::Style s;
  s.count = 10;
  s.lifetime = 0.6f;
  s.speedMin = 0.6f;
  s.speedMax = 1.6f;
  s.spreadDegrees = 85;
  s.gravity = {0, 0.3f, 0};
  s.drag = 3;
  s.sizeStart = 0.16f;
  s.sizeEnd = 0.42f;
  s.colorStart = Color::hex(0x9a7a56, 0.6f);
  s.colorEnd = Color::hex(0x6a5038, 0);
  s.additive = false;
  s.spawnRadius = 0.15f;
  return s;
}

}  // namespace effects

void registerEffectTemplates(Engine& engine) {
  auto add = [&engine](const char* name, std::vector<ParticleEffect::Style> layers) {
    engine.registerTemplate(name, [name, layers](Engine& e) -> GameObject& {
      GameObject& o = e.createObject(name);
      o.addComponent<ParticleEffect>(layers);
      return o;
    });
  };
  add("HitEffect", {effects::hitFlash(), effects::hitSparks()});
  add("BlockEffect", {effects::blockFlash(), effects::blockSparks()});
  add("DustEffect", {effects::dust()});
}

// ---------------------------------------------------------------------------------------------
// The frame

namespace {

/// A shape whose bounding sphere is wider than a fighter's reach: floors, walls, ground, sky.
bool isLarge(const RenderFrame::Mesh& m) {
  constexpr float kLargeRadius = 8;
  const float diagonal2 = Vec3{m.model(0, 0), m.model(1, 0), m.model(2, 0)}.sqrLength() +
                          Vec3{m.model(0, 1), m.model(1, 1), m.model(2, 1)}.sqrLength() +
                          Vec3{m.model(0, 2), m.model(1, 2), m.model(2, 2)}.sqrLength();
  return diagonal2 > 4 * kLargeRadius * kLargeRadius;
}

}  // namespace

void buildRenderFrame(const Engine& engine, RenderFrame& frame) {
  frame.opaque.clear();
  frame.transparent.clear();
  frame.shadows.clear();
  frame.particles.clear();
  Camera* camera = Camera::main(engine);
  frame.hasCamera = camera != nullptr;
  if (!camera) return;
  frame.view = camera->viewMatrix();
  frame.projection = camera->projectionMatrix();
  frame.background = camera->background;
  const Transform& eye = camera->transform();
  frame.cameraPosition = eye.position();
  frame.cameraRight = eye.right();
  frame.cameraUp = eye.up();
  frame.cameraForward = eye.forward();

  const Registry* reg = registryOf(engine);
  for (MeshRenderer* r : reg->renderers) {
    if (!r->isActiveAndEnabled()) continue;
    RenderFrame::Mesh m{r->shape, r->shapeToWorld(), r->size, r->color, r->topColor.value_or(r->color), r->lit};
    const bool blended = r->shape == MeshShape::Blob || r->color.a < 1 || m.topColor.a < 1;
    (blended ? frame.transparent : frame.opaque).push_back(m);
    if (r->blobShadow > 0) {
      Vec3 at = r->transform().position();
      float h = std::max(0.0f, at.y - r->groundHeight);
      frame.shadows.push_back({{at.x, r->groundHeight, at.z}, r->blobShadow / (1 + 0.25f * h), 0.75f / (1 + 0.3f * h)});
    }
  }
  const Vec3 eyePos = frame.cameraPosition;
  auto distance2 = [&](const RenderFrame::Mesh& m) {
    return (Vec3{m.model(0, 3), m.model(1, 3), m.model(2, 3)} - eyePos).sqrLength();
  };
  std::stable_sort(frame.transparent.begin(), frame.transparent.end(),
                   [&](const auto& a, const auto& b) { return distance2(a) > distance2(b); });
  // Solid shapes are drawn so that the depth test turns away the pixels of what lies behind
  // before they are shaded (a software rasteriser spends its time on pixels): the small ones
  // near to far first (fighters, boards, posts), then the large ones near to far (the floor's bed
  // under the boards, the ground, the hills, the sky), which are mostly covered by the small.
  // The order changes what is drawn only where two shapes lie in one plane.
  std::stable_sort(frame.opaque.begin(), frame.opaque.end(), [&](const RenderFrame::Mesh& a, const RenderFrame::Mesh& b) {
    const bool largeA = isLarge(a), largeB = isLarge(b);
    if (largeA != largeB) return largeB;
    return distance2(a) < distance2(b);
  });
  for (ParticleEffect* e : reg->effects)
    if (e->isActiveAndEnabled()) e->collect(frame.particles);
}

// ---------------------------------------------------------------------------------------------
// Capture

void setScreenReader(ScreenReader* reader) { readerSlot() = reader; }

bool captureScreen(RgbImage& out) {
  if (ScreenReader* reader = readerSlot()) {
    if (reader->readScreen(out)) return true;
    out = RgbImage();
    return false;
  }
  ScreenSize s = screenSize();
  out = RgbImage(s.width, s.height);
  return true;
}

}  // namespace qv
