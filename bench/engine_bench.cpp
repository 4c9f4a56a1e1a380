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
