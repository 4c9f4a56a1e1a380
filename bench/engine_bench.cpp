// One headless frame: objects with every-frame and physics-step components, pending delayed
// calls and running routines. The cost should grow linearly with the number of components.
#include <benchmark/benchmark.h>

#include "platform/engine.h"

namespace {

using namespace qv;

struct Mover : Component {
  Mover() { bindMethod("Ready", [this] { ++ready; }); }
  void update() override { transform().localPosition.x += static_cast<float>(engine().time().deltaTime()); }
  void fixedUpdate() override { velocity.y -= 9.81f * 0.02f; }
  Vec3 velocity;
  int ready = 0;
};

Routine ticking(int& n) {
  for (;;) {
    ++n;
    co_await nextFrame();
  }
}

void BM_HeadlessFrame(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  Engine engine;
  int counter = 0;
  std::vector<Mover*> movers;
  for (int i = 0; i < objects; ++i) movers.push_back(&engine.createObject("o" + std::to_string(i)).addComponent<Mover>());
  // Half as many pending delayed calls and as many routines as objects (100 each at 200).
  for (int i = 0; i < objects / 2; ++i) {
    movers[static_cast<size_t>(i)]->invokeRepeating("Ready", 1000.0 + i, 1000.0);
    movers[static_cast<size_t>(i)]->startRoutine(ticking(counter));
  }
  engine.tick();
  for (auto _ : state) engine.tick();
  benchmark::DoNotOptimize(counter);
  state.SetComplexityN(objects);
}
BENCHMARK(BM_HeadlessFrame)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Arg(1600)->Complexity(benchmark::oN);

}  // namespace

// A busy scene: 2,000 objects, 50 destroyed and 50 made every frame (effects, projectiles),
// and every object's handle to another resolved every frame (AI targets, HUD bars).
struct Follower : Component {
  Handle<GameObject> target;
  int resolved = 0;
  void update() override {
    if (GameObject* t = target.get()) {
      transform().localPosition = t->transform().localPosition;
      ++resolved;
    }
  }
};

void BM_ChurningFrame(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  constexpr int kChurn = 50;
  Engine engine;
  std::vector<Handle<GameObject>> live;
  auto spawn = [&] {
    GameObject& o = engine.createObject("spark");
    Follower& f = o.addComponent<Follower>();
    if (!live.empty()) f.target = live[live.size() / 2];
    live.emplace_back(o);
  };
  for (int i = 0; i < objects; ++i) spawn();
  engine.tick();
  size_t next = 0;
  for (auto _ : state) {
    for (int i = 0; i < kChurn; ++i) {
      next = (next + 37) % live.size();
      if (GameObject* o = live[next].get()) engine.destroy(*o);
      live[next] = Handle<GameObject>();
    }
    std::erase_if(live, [](const Handle<GameObject>& h) { return !h; });
    for (int i = 0; i < kChurn; ++i) spawn();
    engine.tick();
  }
  state.counters["objects"] = static_cast<double>(engine.objectCount());
}
BENCHMARK(BM_ChurningFrame)->Arg(2000);
