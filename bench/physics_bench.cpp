// The physics of a battle: two fighter capsules walking in an arena of 20 boxes (a floor, four
// walls and crates). One simulation step, and one step's worth of the probes the fighters make.
#include <benchmark/benchmark.h>

#include "platform/physics.h"

namespace {

using namespace qv;

struct Arena {
  Engine engine;
  PhysicsWorld& world = PhysicsWorld::of(engine);
  Rigidbody* fighters[2] = {};
  CapsuleCollider* capsules[2] = {};

  Arena() {
    auto box = [&](Vec3 at, Vec3 size) {
      auto& o = engine.createObject("box");
      o.setLayer(Layers::Environment);
      o.transform().localPosition = at;
      o.addComponent<BoxCollider>().size = size;
    };
    box({0, -0.5f, 0}, {24, 1, 8});
    box({-12, 2, 0}, {1, 4, 8});
    box({12, 2, 0}, {1, 4, 8});
    box({0, 2, -4}, {24, 4, 1});
    box({0, 2, 4}, {24, 4, 1});
    for (int i = 0; i < 15; ++i) box({-10.5f + 1.5f * static_cast<float>(i), 0.4f, i % 2 ? 3.0f : -3.0f}, {0.8f, 0.8f, 0.8f});
    for (int i = 0; i < 2; ++i) {
      auto& o = engine.createObject(i ? "enemy" : "player");
      o.setLayer(i ? Layers::Enemy : Layers::Player);
      o.transform().localPosition = {i ? 2.0f : -2.0f, 0, 0};
      auto& c = o.addComponent<CapsuleCollider>();
      c.radius = 0.3f;
      c.height = 1.8f;
      c.center = {0, 0.9f, 0};
      capsules[i] = &c;
      fighters[i] = &o.addComponent<Rigidbody>();
      fighters[i]->freezeRotation = true;
    }
    for (int i = 0; i < 60; ++i) step(i);  // land and settle
  }

  /// Both fighters walk towards each other and back, as the game requests it every step.
  void step(int n) {
    const float dir = (n / 50) % 2 ? 1.0f : -1.0f;
    for (int i = 0; i < 2; ++i) {
      Vec3 v = fighters[i]->velocity();
      fighters[i]->setVelocity({(i ? dir : -dir) * 2.0f, v.y - 9.81f * 0.02f, 0.5f * dir});
    }
    world.physicsStep(engine, 0.02);
  }
};

void BM_PhysicsStepTwoFightersTwentyBoxes(benchmark::State& state) {
  Arena arena;
  int n = 0;
  for (auto _ : state) arena.step(n++);
  benchmark::DoNotOptimize(arena.fighters[0]->velocity());
}
BENCHMARK(BM_PhysicsStepTwoFightersTwentyBoxes);

// Per fighter: a ground capsule check, a wall sphere probe, a pit ray and an attack's hit box.
void BM_PhysicsProbesOfOneStep(benchmark::State& state) {
  Arena arena;
  const std::uint32_t ground = Layers::bit(Layers::Environment);
  const std::uint32_t hit = Layers::bit(Layers::Enemy) | Layers::bit(Layers::DestroyableObject);
  for (auto _ : state) {
    for (CapsuleCollider* c : arena.capsules) {
      const Vec3 p = c->transform().position();
      const Bounds b = c->bounds();
      benchmark::DoNotOptimize(arena.world.checkCapsule(b.center, b.center - Vec3{0, b.extents.y - 0.1f, 0}, c->radius, ground));
      benchmark::DoNotOptimize(arena.world.overlapSphere(p + Vec3{0.5f, 0.4f, 0}, c->radius, ground));
      benchmark::DoNotOptimize(arena.world.raycast(p + Vec3{0.8f, 0.3f, 0}, Vec3::down(), 1.0f, ground));
      benchmark::DoNotOptimize(arena.world.overlapBox(p + Vec3{0.8f, 1.2f, 0}, {0.3f, 0.3f, 1.0f}, {}, hit));
    }
  }
}
BENCHMARK(BM_PhysicsProbesOfOneStep);

}  // namespace
