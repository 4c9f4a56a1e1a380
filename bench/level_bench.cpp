// The level mode: one headless frame of level 15's biggest wave, every one of its enemies active
// and the bot fighting them (target: under 250 µs), and the load of a level scene (target: under
// 30 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "content/scenes/level_data.h"
#include "content/scenes/level_scene.h"
#include "content/scenes/scenes.h"
#include "game/combat/enemy/enemy_manager.h"
#include "game/combat/level/enemy_wave_system.h"
#include "game/combat/units/combat_bot.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/unit_links.h"
#include "platform/audio.h"
#include "platform/headless/audio_recorder.h"
#include "platform/singleton.h"
#include "platform/ui.h"
#include "platform/ui_system.h"

namespace {

using namespace qv;

/// The game's headless stack with the bot on the player's fighter.
struct HeadlessLevel {
  Engine engine;
  UiSystem ui{engine};
  HeadlessLevel() {
    AudioSystem::of(engine).loadClips(std::string(QOVLAN_CONTENT_DIR) + "/sounds", AudioSystem::ClipSamples::Silent);
    HeadlessAudio::install(engine);
    content::registerAll(engine);
    engine.addSystem(ui, SystemPriority::UI);
    addSpriteFiles(engine.resources(), std::string(QOVLAN_CONTENT_DIR) + "/sprites");
    engine.sceneLoaded.add([this](const std::string&) {
      for (GameObject* player : engine.findObjectsWithTag("Player"))
        if (player->getComponent<PlayerUnitLink>() && !player->getComponent<CombatBot>())
          player->addComponent<CombatBot>();
    });
  }
  ~HeadlessLevel() { engine.shutdown(); }
};

void BM_Level15BiggestWaveFrame(benchmark::State& state) {
  resetAllSingletons();
  Random::global().setSeed(1);
  {
    HeadlessLevel game;
    Engine& engine = game.engine;
    engine.loadScene(content::levelSceneName(15));
    engine.tick();
    EnemyWaveSystem* waves = engine.findObjectOfType<EnemyWaveSystem>();
    GameObject* player = engine.findWithTag("Player");
    if (!waves || !player) {
      state.SkipWithError("Level15 did not build");
      return;
    }
    // Straight to the biggest wave: the first one hidden again, the player where it stands.
    const auto biggest = std::max_element(waves->EnemyWaves.begin(), waves->EnemyWaves.end(),
                                          [](const EnemyWave& a, const EnemyWave& b) {
                                            return a.EnemyList.size() < b.EnemyList.size();
                                          });
    for (const auto& enemy : waves->EnemyWaves[0].EnemyList)
      if (GameObject* g = enemy.get()) g->setActive(false);
    EnemyManager::enemyList.get().clear();
    waves->currentWave = static_cast<int>(biggest - waves->EnemyWaves.begin());
    const Vec3 first = biggest->EnemyList.front()->transform().position();
    player->transform().setPosition({first.x + 3.0f, 0, 0});
    waves->UpdateAreaColliders();
    waves->StartNewWave();
    // Nobody falls, so the fight stays as big for as long as the benchmark runs.
    for (HealthSystem* health : engine.findObjectsOfType<HealthSystem>()) health->invulnerable = true;
    for (int i = 0; i < 240; ++i) engine.tick();  // into the fight
    for (auto _ : state) engine.tick();
    state.counters["enemies"] = static_cast<double>(EnemyManager::getActiveEnemies().size());
    state.counters["objects"] = static_cast<double>(engine.objectCount());
  }
  resetAllSingletons();
}
BENCHMARK(BM_Level15BiggestWaveFrame)->Unit(benchmark::kMicrosecond);

// The load of a level scene: the old scene gone, the stage, the fighters of every wave, the
// things along the way and the screen built, and its first frame.
void BM_LevelSceneLoad(benchmark::State& state) {
  resetAllSingletons();
  {
    HeadlessLevel game;
    const std::string scene = content::levelSceneName(static_cast<int>(state.range(0)));
    game.engine.loadScene(scene);
    for (int i = 0; i < 5; ++i) game.engine.tick();
    for (auto _ : state) {
      game.engine.loadScene(scene);
      game.engine.tick();  // the load happens at the end of this frame
      game.engine.tick();  // its start hooks and first frame
    }
    state.counters["objects"] = static_cast<double>(game.engine.objectCount());
  }
  resetAllSingletons();
}
BENCHMARK(BM_LevelSceneLoad)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond);

// A level file read and checked: the part of a level's first load in a run that later loads
// take from the engine's cache.
void BM_LevelFileRead(benchmark::State& state) {
  const std::string folder = std::string(QOVLAN_CONTENT_DIR) + "/levels";
  for (auto _ : state) {
    std::string error;
    benchmark::DoNotOptimize(content::loadLevelFile(folder, 15, error));
  }
}
BENCHMARK(BM_LevelFileRead)->Unit(benchmark::kMicrosecond);

}  // namespace
