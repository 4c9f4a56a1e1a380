// The UI's render step on the Showcase's widget panel (every sprite, buttons, a slider, a list):
// a frame where nothing changed, a frame where one label changed, and a full build of the draw
// list forced every frame, which is what every frame cost before the UI kept its list.
//
//   build/release/bench/qovlan_bench --benchmark_filter=Ui
#include <benchmark/benchmark.h>

#include <string>

#include "content/scenes/scenes.h"
#include "platform/ui.h"
#include "platform/ui_draw.h"
#include "platform/ui_system.h"

namespace {

using namespace qv;

enum class Step { Unchanged, OneTextChanges, FullBuild };

void runUiStep(benchmark::State& state, Step step) {
  resetAllSingletons();
  Engine engine;
  UiSystem ui(engine);
  engine.addSystem(ui, SystemPriority::UI);
  ui.setScreenSize(1280, 720);
  addSpriteFiles(engine.resources(), std::string(QOVLAN_CONTENT_DIR) + "/sprites");
  content::registerAll(engine);
  engine.loadScene("Showcase");
  for (int i = 0; i < 3; ++i) engine.tick();

  Text* title = nullptr;
  for (Text* t : engine.findObjectsOfType<Text>())
    if (t->text == "WIDGETS") title = t;
  if (!title) {
    state.SkipWithError("the Showcase panel has no title");
    return;
  }
  const std::string texts[2] = {"WIDGETS", "GADGETS"};
  size_t frame = 0;
  for (auto _ : state) {
    switch (step) {
      case Step::Unchanged:
        ui.render(engine);
        break;
      case Step::OneTextChanges:
        title->text = texts[++frame % 2];
        ui.render(engine);
        break;
      case Step::FullBuild:
        ui.buildDrawList();
        break;
    }
    benchmark::DoNotOptimize(ui.drawList().items.data());
  }
  state.counters["widgets"] = static_cast<double>(engine.findObjectsOfType<Graphic>().size());
  state.counters["items"] = static_cast<double>(ui.drawList().items.size());
  engine.shutdown();
  resetAllSingletons();
}

void BM_UiStepUnchanged(benchmark::State& state) { runUiStep(state, Step::Unchanged); }
void BM_UiStepOneTextChanges(benchmark::State& state) { runUiStep(state, Step::OneTextChanges); }
void BM_UiStepFullBuild(benchmark::State& state) { runUiStep(state, Step::FullBuild); }
BENCHMARK(BM_UiStepUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiStepOneTextChanges)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiStepFullBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
