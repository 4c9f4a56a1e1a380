// The showcase drawn at 1280×720: a whole desktop frame (events, game hooks, the 3D view, the
// swap) in the window that the environment gives, offscreen when there is no display. Targets:
// 60 frames a second under Xvfb, 120 offscreen. Also the frame description alone, which the
// headless build would pay for if it drew.
//
//   build/release/bench/qovlan_bench --benchmark_filter=Showcase
//   xvfb-run -a build/release/bench/qovlan_bench --benchmark_filter=Showcase
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "content/scenes/scenes.h"
#include "platform/desktop/window.h"
#include "platform/render.h"

namespace {

using namespace qv;

void BM_ShowcaseDesktopFrame(benchmark::State& state) {
  if (!DesktopWindow::displayAvailable()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Engine engine;
  content::registerAll(engine);
  DesktopWindow window;
  DesktopWindow::Options options;
  options.vsync = false;
  options.maxFps = 0;  // as fast as it draws
  options.redrawOnChange = false;
  options.samples = static_cast<int>(state.range(0));
  options.smoothing = state.range(1) != 0 ? GlRenderer::Smoothing::On : GlRenderer::Smoothing::Off;
  std::string error;
  if (!window.open("QOVLAN bench", options, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine.addSystem(window, SystemPriority::Window);
  engine.loadScene("Showcase");
  for (int i = 0; i < 10; ++i) engine.tick();  // shaders and meshes made, caches warm
  for (auto _ : state) engine.tick();
  window.present();
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  state.SetLabel(std::string(driver ? driver : "x11") + ", msaa " + std::to_string(options.samples) +
                 (window.renderer().smoothing() ? ", fxaa" : ""));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShowcaseDesktopFrame)->Args({0, 1})->Args({0, 0})->Args({4, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShowcaseRenderFrameDescription(benchmark::State& state) {
  Engine engine;
  content::registerAll(engine);
  engine.loadScene("Showcase");
  engine.tick();
  RenderFrame frame;
  for (auto _ : state) {
    buildRenderFrame(engine, frame);
    benchmark::DoNotOptimize(frame.opaque.data());
  }
  state.counters["meshes"] = static_cast<double>(frame.opaque.size() + frame.transparent.size());
}
BENCHMARK(BM_ShowcaseRenderFrameDescription)->Unit(benchmark::kMicrosecond);

}  // namespace
