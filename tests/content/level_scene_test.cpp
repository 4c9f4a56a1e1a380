// The level scenes: every level file is read and built, the difficulty grows from the first
// level to the last, a damaged file is refused naming the file and the field, and the bot
// clears the first level on its own.
#include <gmock/gmock.h>

#include <fstream>
#include <string>

#include "content/scenes/level_data.h"
#include "content/scenes/level_scene.h"
#include "content/scenes/scenes.h"
#include "game/combat/enemy/enemy_manager.h"
#include "game/combat/level/enemy_wave_system.h"
#include "game/combat/level/level_pause.h"
#include "game/combat/units/cam_slow_motion_delay.h"
#include "game/combat/units/input_manager.h"
#include "game/combat/units/health_system.h"
#include "game/services/trace_capture.h"
#include "game/state/game_state_manager.h"
#include "platform/audio.h"
#include "platform/headless/audio_recorder.h"
#include "platform/headless/tap_script.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/run_game.h"
#include "support/temp_env.h"

namespace qv::test {
namespace {

using content::LevelData;

// Prepares what a level needs before each test body runs: the headless audio and the registered
// scenes. Tests then call load() with a level number, change the world through its components or
// buttons, run frames and read back the scene, the time scale, the logs or the trace. Scenes are
// built from the content directory, so a test that wants other level data has to redirect that
// directory before it calls load().
class LevelSceneTest : public EngineTest {
 protected:
  LevelSceneTest() {
    HeadlessAudio::install(engine);
    content::registerAll(engine);
  }
  // Runs two frames before looking for the wave system, so the caller gets a level that is already
  // ticking. The result is null when the scene was built without one, as happens for a damaged
  // level file; tests that go on to use it assert on it first.
  EnemyWaveSystem* load(int number) {
    engine.loadScene(content::levelSceneName(number));
    frames(2);
    return engine.findObjectOfType<EnemyWaveSystem>();
  }
};

// Reads the raw text without parsing it, so that a test can damage it. A file that cannot be
// opened gives an empty string rather than an error, so the caller has to check for that.
std::string levelText(int number) {
  std::ifstream in(std::string(QOVLAN_CONTENT_DIR) + "/levels/level" + std::to_string(number) + ".json");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int enemyCount(const LevelData& level) {
  int n = 0;
  for (const auto& wave : level.waves) n += static_cast<int>(wave.enemies.size());
  return n;
}

TEST_F(LevelSceneTest, EveryLevelFileIsReadAndBuiltWithItsWavesAndTheDifficultyGrows) {
  LogCapture logs;
  // Zeros let the first level pass the "not less than" checks below. The hit points must strictly
  // exceed the previous sum, so even level 1 has to give some enemy hit points of its own.
  int previousWaves = 0, previousEnemies = 0, previousAttackers = 0, previousHp = 0;
  for (int n = 1; n <= content::kLevelScenes; ++n) {
    SCOPED_TRACE(n);
    std::string error;
    // The file is read here separately from the scene's own loading, which gives the checks below
    // something to compare the built scene with.
    auto level = content::loadLevelFile(std::string(QOVLAN_CONTENT_DIR) + "/levels", n, error);
    ASSERT_TRUE(level) << error;

    EnemyWaveSystem* waves = load(n);
    ASSERT_NE(waves, nullptr);
    EXPECT_EQ(engine.activeScene(), "Level" + std::to_string(n));
    ASSERT_EQ(waves->EnemyWaves.size(), level->waves.size());
    for (size_t w = 0; w < level->waves.size(); ++w)
      EXPECT_EQ(waves->EnemyWaves[w].EnemyList.size(), level->waves[w].enemies.size()) << "wave " << w;
    EXPECT_EQ(EnemyManager::MaxEnemyAttacking(), level->maxAttackers);
    EXPECT_EQ(EnemyManager::activeEnemies.get().size(), level->waves[0].enemies.size()) << "only the first wave";
    EXPECT_NE(engine.findWithTag("Player"), nullptr);

    // Sums the hit points written in the file. An enemy without a value adds nothing: 50, none and
    // 70 would give 120.
    int hp = 0;
    for (const auto& wave : level->waves)
      for (const auto& enemy : wave.enemies) hp += enemy.hp.value_or(0);
    // Waves, enemies and attackers may stay equal from one level to the next, but the sum of hit
    // points has to rise each time.
    EXPECT_GE(static_cast<int>(level->waves.size()), previousWaves);
    EXPECT_GE(enemyCount(*level), previousEnemies);
    EXPECT_GE(level->maxAttackers, previousAttackers);
    EXPECT_GT(hp, previousHp) << "each level tougher than the one before";
    previousWaves = static_cast<int>(level->waves.size());
    previousEnemies = enemyCount(*level);
    previousAttackers = level->maxAttackers;
    previousHp = hp;
  }
  EXPECT_EQ(logs.count(LogLevel::Error), 0u);
  // After the loop this holds the wave count of the last level, which therefore needs at least
  // three waves.
  EXPECT_GT(previousWaves, 2);
}

TEST(LevelData, ADamagedFileIsRefusedNamingTheFileAndTheField) {
  const std::string good = levelText(3);
  ASSERT_FALSE(good.empty());
  // Changes the first occurrence only and leaves the rest of the valid file alone, so each case
  // carries one defect. If an edit to level 3 removes the searched text, the expectation names
  // that text and the file comes back undamaged.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  // Each error is a part of the expected message, not all of it, and its indices count from zero.
  // In the areaEnd case the second wave's 28 becomes 12 while the first wave still ends at 14, so
  // waves[1] is refused. The opponent case moves the old value to a key "x", which keeps the text
  // valid JSON.
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {replaced("\"waves\": [", "\"waves\": [,"), "level3.json: not JSON: parse error at line"},
      {replaced("\"theme\": \"dock\"", "\"theme\": \"moon\""),
       "level3.json: theme is \"moon\", must be one of courtyard, street, dock, temple"},
      {replaced("\"maxAttackers\": 1", "\"maxAttackers\": 0"), "level3.json: maxAttackers is 0, outside 1..10"},
      {replaced("\"name\": \"Wave 2\", \"areaEnd\": 28.0", "\"name\": \"Wave 2\", \"areaEnd\": 12.0"),
       "level3.json: waves[1].areaEnd is 12, must lie beyond the previous wave's 14"},
      {replaced("{\"opponent\": ", "{\"opponent\": 9, \"x\": "),
       "level3.json: waves[0].enemies[0].opponent is 9, outside 1..8"},
      {R"({"name": "T", "theme": "street", "length": 30, "maxAttackers": 2,
           "waves": [{"areaEnd": 10, "enemies": [{"opponent": 1, "at": [12, 0]}]}]})",
       "level3.json: waves[0].enemies[0].at is 12 metres in, past the wave's areaEnd 10"},
      {replaced("\"hp\": ", "\"hitpoints\": "), "level3.json: waves[0].enemies[0].hitpoints is not a known key"},
      {replaced("\"kind\": \"WoodenCrate\"", "\"kind\": \"Barrel\""), "level3.json: props[0].kind is \"Barrel\""},
      {replaced("\"length\": 29.0,", ""), "level3.json: length is missing"},
      {replaced("\"length\": 29.0,", "\"length\": 29.0, \"length\": 30,"),
       "level3.json: names the key \"length\" twice in one object"},
      {"[[[[[[[[[[1]]]]]]]]]]", "level3.json: not JSON: nested deeper than 8 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // Declared inside the loop, so a message left by an earlier case cannot satisfy the next one.
    std::string error;
    EXPECT_FALSE(content::parseLevelData(c.text, "level3.json", error));
    EXPECT_THAT(error, ::testing::HasSubstr(c.error));
  }
}

TEST_F(LevelSceneTest, ALevelWhoseFileIsDamagedSaysSoAndOffersTheWayHome) {
  // The whole content directory is copied, so level 2 can be overwritten without touching the
  // shipped files while everything else the scene needs stays in place.
  TempDir dir;
  std::filesystem::copy(std::string(QOVLAN_CONTENT_DIR), dir.path(), std::filesystem::copy_options::recursive);
  {
    // The inner block closes the stream, which writes the text out before load() reads the file.
    std::ofstream out(dir.path() + "/levels/level2.json");
    out << R"({"name": "Broken", "theme": "street", "length": 30, "maxAttackers": 2, "waves": []})";
  }
  // The scenes were registered earlier, in the fixture's constructor, so this test relies on the
  // directory being looked up when the level is loaded.
  EnvOverride content("QOVLAN_CONTENT_DIR", dir.path().c_str());
  LogCapture logs;
  EXPECT_EQ(load(2), nullptr);
  EXPECT_TRUE(logs.hasContaining(LogLevel::Error, "Level 2 cannot be played: " + dir.path() +
                                                      "/levels/level2.json: waves has 0 entries, must have 1..20"));
  EXPECT_NE(engine.find("Home"), nullptr);
}

TEST_F(LevelSceneTest, ThePlayersDeathIsTracedWithTheWaveBeingFoughtAndUsesUpThePowerUps) {
  // Created before load() so that it also catches the line written when the first wave starts; the
  // death is then the second line, at index 1.
  TraceCapture traced;
  load(1);
  Wux::GameStateManager& gsm = Wux::GameStateManager::instance();
  // Set after the level has loaded, so it is the death and not the loading that has to clear them.
  gsm.isDoublePunch = gsm.isDoubleKick = true;
  GameObject* player = engine.findWithTag("Player");
  ASSERT_NE(player, nullptr);
  player->getComponent<HealthSystem>()->SubstractHealth(100000);
  frames(1);
  EXPECT_FALSE(gsm.isDoublePunch || gsm.isDoubleKick) << "bought for this level's fight only";
  EXPECT_EQ(gsm.level, 1);
  const auto lines = traced.lines("level");
  // Exactly two lines also means that the death is traced once, although a further frame ran after
  // the blow.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["event"], "player_died");
  EXPECT_EQ(lines[1]["level"], 1);
  EXPECT_EQ(lines[1]["wave"], 1);
}

/// Clicks the first active button at this path of names; false when there is none.
bool click(Engine& engine, std::string_view path) {
  GameObject* o = findButtonByPath(engine, path);
  if (!o) return false;
  o->getComponent<Button>()->click();
  return true;
}

// A missing object and a hidden one both give false, and so does an active object under a hidden
// parent. Expecting true therefore proves both that the object exists and that it can be seen.
bool shown(Engine& engine, std::string_view name) {
  GameObject* o = engine.find(name);
  return o && o->activeInHierarchy();
}

TEST_F(LevelSceneTest, PauseFreezesTheLevelBehindTheOverlayAndResumesTheTimeScaleOfBefore) {
  load(1);
  frames(30);
  GameObject* player = engine.findWithTag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(shown(engine, "PauseOverlay"));

  // Paused in a slow motion of the real clock: the pause holds when it ends, and resuming
  // brings back the normal time it left.
  auto* slow = Camera::main(engine)->gameObject().getComponent<CamSlowMotionDelay>();
  ASSERT_NE(slow, nullptr);
  // At 60 frames a second this lasts 12 frames, so it is still running when the pause comes one
  // frame later.
  slow->StartSlowMotionDelay(0.2f);
  frames(1);
  ASSERT_DOUBLE_EQ(engine.time().timeScale(), slow->slowMotionTimeScale);
  ASSERT_TRUE(click(engine, "Pause"));
  EXPECT_EQ(engine.time().timeScale(), 0);
  EXPECT_TRUE(shown(engine, "PauseOverlay"));
  EXPECT_FALSE(engine.findObjectOfType<InputManager>()) << "keys pressed while paused queue no blows";
  // Game time, waiting calls and the player's position are noted once paused; if any of them
  // differs after the wait, something kept running behind the overlay.
  const double gameTime = engine.time().time();
  const size_t calls = engine.pendingDelayedCalls();
  const Vec3 at = player->transform().position();
  // One second of frames, five times the length of the slow motion, so its end falls well inside
  // the pause.
  frames(60);
  EXPECT_EQ(engine.time().timeScale(), 0) << "the slow motion's end does not resume the game";
  EXPECT_EQ(engine.time().time(), gameTime);
  EXPECT_EQ(engine.pendingDelayedCalls(), calls);
  EXPECT_EQ(player->transform().position(), at);
  ASSERT_TRUE(click(engine, "PauseOverlay/Resume"));
  EXPECT_EQ(engine.time().timeScale(), 1);
  EXPECT_FALSE(shown(engine, "PauseOverlay"));
  EXPECT_TRUE(engine.findObjectOfType<InputManager>());

  // Paused and resumed within a slow motion: it goes on at its own scale.
  slow->StartSlowMotionDelay(0.5f);
  frames(1);
  ASSERT_TRUE(click(engine, "Pause"));
  // About 4 of the slow motion's 30 frames have passed by now, so it is still due to run when the
  // game resumes.
  frames(3);
  ASSERT_TRUE(click(engine, "Resume"));
  EXPECT_DOUBLE_EQ(engine.time().timeScale(), slow->slowMotionTimeScale);
  // Together with the frames before, this goes past the half second even if the paused frames did
  // not count.
  frames(40);
  EXPECT_EQ(engine.time().timeScale(), 1);
}

TEST_F(LevelSceneTest, ALevelCanBePausedOnlyWhileItIsPlayed) {
  for (const char* end : {"player fallen", "every wave cleared"}) {
    SCOPED_TRACE(end);
    EnemyWaveSystem* waves = load(1);
    ASSERT_NE(waves, nullptr);
    EXPECT_TRUE(shown(engine, "Pause"));
    // Compared as a string_view because == on two char pointers would compare addresses, not text.
    if (std::string_view(end) == "player fallen") {
      engine.findWithTag("Player")->getComponent<HealthSystem>()->SubstractHealth(100000);
    } else {
      // Emptying the lists stands for every enemy being beaten, without playing the fight.
      for (EnemyWave& wave : waves->EnemyWaves) wave.EnemyList.clear();
    }
    frames(1);
    EXPECT_FALSE(shown(engine, "Pause")) << "its button goes";
    // With the button gone, the method is called directly, which shows that the refusal lies in
    // the component and not just in the hidden button.
    engine.findObjectOfType<LevelPause>()->PauseOrResumeGame();
    // Asks only that time is not stopped, leaving open at which scale the end of a level runs.
    EXPECT_NE(engine.time().timeScale(), 0);
    EXPECT_FALSE(shown(engine, "PauseOverlay"));
  }
}

TEST_F(LevelSceneTest, HomeFromAPausedLevelLeadsToTheOlderMainScreenWithTimeRunning) {
  // The manager is reached through a static instance, so it has to be given this test's engine
  // before Home is clicked.
  Wux::GameStateManager::setEngine(&engine);
  load(2);
  ASSERT_TRUE(click(engine, "Pause"));
  ASSERT_EQ(engine.time().timeScale(), 0);
  ASSERT_TRUE(click(engine, "PauseOverlay/Home"));
  // Checked before another frame runs: the click itself must restart time, not the scene that
  // follows.
  EXPECT_EQ(engine.time().timeScale(), 1);
  EXPECT_FALSE(shown(engine, "PauseOverlay")) << "the loading overlay is not hidden behind it";
  EXPECT_TRUE(shown(engine, "LoadingOverlay"));
  frames(2);
  EXPECT_EQ(engine.activeScene(), "MainScreen");
  EXPECT_EQ(engine.time().timeScale(), 1) << "the pause is not carried over";
}

TEST_F(LevelSceneTest, AFallenPlayerCanLeaveForTheOlderMainScreenFromTheGameOverScreen) {
  Wux::GameStateManager::setEngine(&engine);
  load(3);
  engine.findWithTag("Player")->getComponent<HealthSystem>()->SubstractHealth(100000);
  // Four seconds of frames, since the game over screen is not expected right after the blow.
  frames(4 * 60);
  ASSERT_TRUE(shown(engine, "GameOver"));
  ASSERT_TRUE(click(engine, "GameOver/Home"));
  frames(2);
  EXPECT_EQ(engine.activeScene(), "MainScreen");
}

TEST(LevelBot, TheBotClearsTheFirstLevelHeadlessAndNextLeadsThroughThePowerUpsToTheSecond) {
  TempDir data;
  const std::string script = data.path() + "/next.jsonl";
  {
    // Long after the bot's last blow, once the complete screen is up: NEXT, then the power-up
    // panel's START.
    std::ofstream out(script);
    // The frame numbers are fixed. Should a change to the level or the bot stretch the fight
    // beyond frame 5300, this tap finds no Next and the events below end before Level2. The run
    // stops at 5500, which leaves 100 frames after START for the second level to begin.
    out << R"({"frame": 5300, "kind": "tap", "object": "Next"})" << "\n";
    out << R"({"frame": 5400, "kind": "tap", "object": "PowerUpUI/Start"})" << "\n";
  }
  std::string out;
  ASSERT_EQ(runGameCaptured({"--headless", "--scene", "Level1", "--bot", "--trace", "--frames", "5500", "--data-dir",
                             data.path() + "/save", "--script", script},
                            out),
            0);
  std::vector<std::string> events;
  // Keeps the level and scene lines in the order they were written and turns each into a short
  // text such as "wave_clear 1".
  for (const auto& line : traceLines(out)) {
    if (line.value("kind", "") == "level")
      events.push_back(line["event"].get<std::string>() + " " + std::to_string(line["wave"].get<int>()));
    if (line.value("kind", "") == "scene") events.push_back("scene " + line["name"].get<std::string>());
  }
  // The match is exact and ordered, so a player_died line, a repeated wave or an extra scene
  // between the two levels would also fail.
  EXPECT_THAT(events, ::testing::ElementsAre("scene Level1", "wave_start 1", "wave_clear 1", "wave_start 2",
                                             "wave_clear 2", "level_complete 2", "scene Level2", "wave_start 1"))
      << "winning the first level allows the second";
}

}  // namespace
}  // namespace qv::test
