// One headless frame of the fight: the "Sandbox" scene with the bot playing the player's fighter
// against the opponent's AI; physics, animation, AI, the touch controls and the UI included.
// Target: under 100 µs a frame.
#include <benchmark/benchmark.h>

#include "content/scenes/scenes.h"
#include "game/combat/units/combat_bot.h"
#include "game/combat/units/unit_links.h"
#include "platform/audio.h"
#include "platform/headless/audio_recorder.h"
#include "platform/singleton.h"
#include "platform/ui.h"
#include "platform/ui_system.h"

namespace {

using namespace qv;

void BM_SandboxFightFrame(benchmark::State& state) {
  resetAllSingletons();
  Random::global().setSeed(1);
  {
    Engine engine;
    AudioSystem::of(engine).loadClips(std::string(QOVLAN_CONTENT_DIR) + "/sounds", AudioSystem::ClipSamples::Silent);
    HeadlessAudio::install(engine);
    content::registerAll(engine);
    UiSystem ui(engine);
    engine.addSystem(ui, SystemPriority::UI);
    engine.sceneLoaded.add([&engine](const std::string&) {
      for (GameObject* player : engine.findObjectsWithTag("Player"))
        if (player->getComponent<PlayerUnitLink>() && !player->getComponent<CombatBot>()) player->addComponent<CombatBot>();
    });
    engine.loadScene("Sandbox");
    for (int i = 0; i < 180; ++i) engine.tick();  // into the fight
    for (auto _ : state) engine.tick();
    state.counters["objects"] = static_cast<double>(engine.objectCount());
    engine.shutdown();
  }
  resetAllSingletons();
}
BENCHMARK(BM_SandboxFightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

/// The game's headless stack: sounds, audio recorder, content, UI.
struct HeadlessGame {
  Engine engine;
  UiSystem ui{engine};
  HeadlessGame() {
    AudioSystem::of(engine).loadClips(std::string(QOVLAN_CONTENT_DIR) + "/sounds", AudioSystem::ClipSamples::Silent);
    HeadlessAudio::install(engine);
    content::registerAll(engine);
    engine.addSystem(ui, SystemPriority::UI);
    addSpriteFiles(engine.resources(), std::string(QOVLAN_CONTENT_DIR) + "/sprites");
  }
  ~HeadlessGame() { engine.shutdown(); }
};

// A round reload: the scene "Game" unloaded and built again, both fighters included.
void BM_BattleRoundReload(benchmark::State& state) {
  resetAllSingletons();
  {
    HeadlessGame game;
    game.engine.loadScene("Game");
    for (int i = 0; i < 10; ++i) game.engine.tick();
    for (auto _ : state) {
      game.engine.loadScene("Game");
      game.engine.tick();  // the load happens at the end of this frame
    }
    state.counters["objects"] = static_cast<double>(game.engine.objectCount());
  }
  resetAllSingletons();
}
BENCHMARK(BM_BattleRoundReload)->Unit(benchmark::kMillisecond);

// A whole battle, bot against AI, as fast as it simulates: 200 s of play (a battle of two or three
// rounds); the counter is game seconds per wall second.
void BM_WholeBattle(benchmark::State& state) {
  for (auto _ : state) {
    resetAllSingletons();
    Random::global().setSeed(1);
    {
      HeadlessGame game;
      game.engine.sceneLoaded.add([&game](const std::string&) {
        for (GameObject* player : game.engine.findObjectsWithTag("Player"))
          if (player->getComponent<PlayerUnitLink>() && !player->getComponent<CombatBot>())
            player->addComponent<CombatBot>();
      });
      game.engine.loadScene("Game");
      for (int i = 0; i < 12000; ++i) game.engine.tick();
    }
    resetAllSingletons();
  }
  state.counters["realtime_x"] =
      benchmark::Counter(200.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeBattle)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
