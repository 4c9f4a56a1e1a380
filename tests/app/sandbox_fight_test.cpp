// The whole fight end to end: the bot against the opponent's AI in "Sandbox", headless.
#include <gmock/gmock.h>


#include <nlohmann/json.hpp>

#include "support/run_game.h"
#include "support/temp_env.h"

namespace qv::app {
namespace {

// The tallies come from the trace's combat and scene events; restarts includes the first load of
// "Sandbox", so a fight never reloaded counts 1.
struct Fight {
  std::string trace;
  int hitsByPlayer = 0, hitsByEnemy = 0, deaths = 0, restarts = 0;
};

Fight fightFor(int frames, int seed, const std::string& dataDir) {
  std::string out;
  // A failed exit code is recorded without stopping, and the trace is still tallied and returned.
  EXPECT_EQ(test::runGameCaptured({"--headless", "--scene", "Sandbox", "--bot", "--trace", "--frames",
                                   std::to_string(frames), "--seed", std::to_string(seed), "--data-dir", dataDir},
                                  out),
            0);
  Fight f;
  f.trace = out;
  for (const auto& j : test::traceLines(out)) {
    if (j.value("kind", "") == "scene" && j.value("name", "") == "Sandbox") ++f.restarts;
    // value() with a default lets events without these keys pass through instead of throwing.
    if (j.value("kind", "") != "combat") continue;
    const std::string event = j.value("event", ""), by = j.value("by", "");
    if (event == "hit" && by == "Player") ++f.hitsByPlayer;
    if (event == "hit" && by == "Enemy") ++f.hitsByEnemy;
    if (event == "death") ++f.deaths;
  }
  return f;
}

TEST(SandboxFight, TheBotAndTheAiBothLandHitsAndASeedRepeatsTheFight) {
  test::TempDir data;
  const Fight first = fightFor(3600, 7, data.path());
  EXPECT_GT(first.hitsByPlayer, 0);
  EXPECT_GT(first.hitsByEnemy, 0);
  // Both runs share one data directory, so whatever the first leaves stored must not alter the
  // second, or the exact comparison of traces fails.
  const Fight again = fightFor(3600, 7, data.path());
  EXPECT_EQ(first.trace, again.trace);
}

}  // namespace
}  // namespace qv::app
