// Enemy waves: the first wave alone at start, deaths looked for in the current wave only, the
// cleared area opened as the trigger of the next wave, the end of the level, the registry's
// limit of attackers, and the kill box with its restart.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "game/combat/camera/camera_follow.h"
#include "game/combat/enemy/enemy_actions.h"
#include "game/combat/enemy/enemy_manager.h"
#include "game/combat/level/area_collider_trigger.h"
#include "game/combat/level/enemy_wave_system.h"
#include "game/combat/level/kill_box.h"
#include "game/combat/level/ui_fader.h"
#include "game/combat/level/ui_manager.h"
#include "game/combat/units/hand_pointer.h"
#include "game/services/trace_capture.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;

/// An enemy as the registry sees it; it joins the registry when it starts, as the AI does.
class StandInEnemy : public Component, public EnemyRegistryLink {
 public:
  // Starts at a value that the wave tests never expect to be handed out, so an enemy that has not
  // been given a tactic yet can be told from one that has.
  ENEMYTACTIC tactic = ENEMYTACTIC::STANDSTILL;
  void SetEnemyTactic(ENEMYTACTIC t) override { tactic = t; }
  void linkSetEnableAI(bool) override {}

 protected:
  // Joining here and not on creation leaves a gap in which an enemy is active but unknown to the
  // registry. The test of the tactics' delay relies on that gap.
  void start() override { EnemyManager::enemyList.get().emplace_back(gameObject()); }
};

constexpr ENEMYTACTIC E = ENEMYTACTIC::ENGAGE;
constexpr ENEMYTACTIC M = ENEMYTACTIC::KEEPMEDIUMDISTANCE;
constexpr int kAreaLayer = 2;

/// A level of waves along x: the player at x = 10 walking towards -x, wave k's area at
/// x = -10 k, a camera that follows, a hand pointer and a screen manager with "LevelComplete".
class EnemyWavesTest : public EngineTest {
 protected:
  // Builds the whole level in one build call, so the references between the wave system, areas,
  // camera, hint and screens are set before any test runs a frame. Each entry of the list is the
  // number of enemies in that wave.
  void build(const std::vector<int>& enemiesPerWave, int maxAttackers = 3) {
    engine.build([&] {
      waves = &engine.createObject("EnemyWaveSystem").addComponent<EnemyWaveSystem>();
      waves->MaxAttackers = maxAttackers;
      waves->levelNumber = 4;
      for (size_t w = 0; w < enemiesPerWave.size(); ++w) {
        EnemyWave wave;
        GameObject& area = engine.createObject("Area" + std::to_string(w));
        area.setLayer(kAreaLayer);
        // Wave index 0 lies at x = -10 and index 1 at x = -20, so walking towards -x meets the
        // areas in order.
        area.transform().localPosition = {-10.0f * static_cast<float>(w + 1), 1, 0};
        auto& box = area.addComponent<BoxCollider>();
        box.size = {1, 3, 8};
        // Both the collider and its object start switched off. The tests can then tell the two
        // steps apart: the object goes on when the area becomes the camera's limit, the collider
        // only when the wave is cleared.
        box.setEnabled(false);
        area.setActive(false);
        wave.AreaCollider = &box;
        // The fixture keeps its own lists next to the wave system's. Deaths shrink EnemyList,
        // while the indices used by active() and kill() stay valid.
        areas.push_back(&box);
        enemies.emplace_back();
        for (int i = 0; i < enemiesPerWave[w]; ++i) {
          // The name joins wave and position: "Enemy01" is the second enemy of the first wave.
          GameObject& enemy = engine.createObject("Enemy" + std::to_string(w) + std::to_string(i));
          enemy.setTag("Enemy");
          enemies.back().push_back(&enemy.addComponent<StandInEnemy>());
          wave.EnemyList.emplace_back(enemy);
        }
        waves->EnemyWaves.push_back(std::move(wave));
      }
      player = &engine.createObject("Player");
      player->setTag("Player");
      player->setLayer(Layers::Player);
      player->transform().localPosition = {10, 1, 0};
      // Without gravity the player stays at y = 1 and moves only when a test places it.
      player->addComponent<Rigidbody>().useGravity = false;
      player->addComponent<CapsuleCollider>();
      // The raw pointer does not notice destruction, so tests ask this handle whether the player
      // still exists.
      playerAlive = player;
      follow = &engine.createObject("Camera").addComponent<CameraFollow>();
      hand = &engine.createObject("Hand").addComponent<HandPointer>();
      GameObject& ui = engine.createObject("UI");
      screens = &ui.addComponent<UIManager>();
      complete = &engine.createObject("LevelComplete", &ui.transform());
      complete->setActive(false);
      screens->UIMenus.push_back({"LevelComplete", complete});
      GameObject& faderObject = engine.createObject("Fader", &ui.transform());
      auto& fader = faderObject.addComponent<UIFader>();
      fader.img = &faderObject.addComponent<Image>();
      screens->UI_fader = &fader;
    });
  }

  bool active(int wave, int i) const { return enemies[wave][i]->gameObject().activeSelf(); }
  std::vector<ENEMYTACTIC> tactics(int wave) const {
    std::vector<ENEMYTACTIC> out;
    for (auto* e : enemies[wave]) out.push_back(e->tactic);
    return out;
  }
  // Only raises the death event; the object itself stays. That is why a test can report the same
  // death twice.
  void kill(int wave, int i) { EnemyActions::OnUnitDestroy.raise(&enemies[wave][i]->gameObject()); }
  // Gives each traced event as name and wave, such as "wave_start 1". The trace counts waves from
  // 1, while currentWave counts from 0.
  std::vector<std::string> levelEvents() const {
    std::vector<std::string> out;
    for (const auto& line : traced.lines("level"))
      out.push_back(line["event"].get<std::string>() + " " + std::to_string(line["wave"].get<int>()));
    return out;
  }

  // As a member it listens before build() runs, so the start of the first wave is captured too.
  TraceCapture traced;
  EnemyWaveSystem* waves = nullptr;
  std::vector<BoxCollider*> areas;
  std::vector<std::vector<StandInEnemy*>> enemies;
  GameObject* player = nullptr;
  Handle<GameObject> playerAlive;  // empty once the player is gone
  CameraFollow* follow = nullptr;
  HandPointer* hand = nullptr;
  UIManager* screens = nullptr;
  GameObject* complete = nullptr;
};

TEST_F(EnemyWavesTest, OnlyTheFirstWaveStartsAndItsTacticsFollowTheWaveLimit) {
  // Three enemies against a limit of two, so that one must be left over: the first two engage and
  // the third keeps its distance.
  build({3, 2}, 2);
  frames(1);
  EXPECT_TRUE(active(0, 0) && active(0, 1) && active(0, 2));
  EXPECT_FALSE(active(1, 0) || active(1, 1));
  EXPECT_EQ(waves->currentWave, 0);
  EXPECT_TRUE(follow->CurrentAreaCollider == areas[0]);
  EXPECT_TRUE(areas[0]->gameObject().activeSelf());
  EXPECT_FALSE(areas[0]->enabled()) << "the current wave's area only limits the camera";
  EXPECT_FALSE(hand->HandActive);

  // The tactics wait until the new enemies have started and joined the registry.
  EXPECT_THAT(tactics(0), ElementsAre(ENEMYTACTIC::STANDSTILL, ENEMYTACTIC::STANDSTILL, ENEMYTACTIC::STANDSTILL));
  frames(8);
  EXPECT_THAT(tactics(0), ElementsAre(E, E, M));
  EXPECT_EQ(EnemyManager::MaxEnemyAttacking(), 2);
  // The limit belongs to an enabled wave system. The test builds with 2 because the value used
  // without one is 3, and the change would not show if they were equal.
  waves->setEnabled(false);
  EXPECT_EQ(EnemyManager::MaxEnemyAttacking(), 3) << "without a wave system";
}

TEST_F(EnemyWavesTest, ADeathOutsideTheCurrentWaveChangesNothing) {
  build({2, 1});
  frames(1);
  // This enemy is in a later wave's list, so its death must neither shorten that list nor count
  // towards the current one.
  kill(1, 0);  // a unit of the next wave
  GameObject& stranger = engine.createObject("Stranger");
  EnemyActions::OnUnitDestroy.raise(&stranger);  // a unit of no wave
  EXPECT_EQ(waves->currentWave, 0);
  EXPECT_EQ(waves->EnemyWaves[0].EnemyList.size(), 2u);
  EXPECT_EQ(waves->EnemyWaves[1].EnemyList.size(), 1u);
  kill(0, 0);
  kill(0, 0);  // told twice: counted once
  EXPECT_EQ(waves->currentWave, 0);
  // One of two enemies is left. Had the repeated event been counted, the wave would have been
  // cleared.
  EXPECT_EQ(waves->EnemyWaves[0].EnemyList.size(), 1u);
}

TEST_F(EnemyWavesTest, AClearedAreaOpensAndThePlayerWalkingInStartsTheNextWaveOnce) {
  build({1, 2, 1});
  frames(1);
  kill(0, 0);
  // The index moves on when the wave is cleared, not when the next one starts: here it is 1 while
  // the enemies of wave 1 are still inactive.
  EXPECT_EQ(waves->currentWave, 1);
  EXPECT_FALSE(active(1, 0)) << "the next wave waits for the player";
  EXPECT_TRUE(areas[0]->enabled() && areas[0]->isTrigger);
  auto* trigger = areas[0]->gameObject().getComponent<AreaColliderTrigger>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_TRUE(trigger->EnemyWaveSystem == waves);
  EXPECT_TRUE(follow->CurrentAreaCollider == areas[1]) << "the camera may follow on to the next area";
  EXPECT_TRUE(areas[1]->gameObject().activeSelf());
  EXPECT_TRUE(hand->HandActive) << "the hint to walk on";

  // An enemy walking through the open area starts nothing.
  GameObject& walker = engine.createObject("Walker");
  // The walker has the same body and collider as the player and goes to the same spot. Tag and
  // layer are what set it apart, so they are what must keep the trigger from firing.
  walker.setTag("Enemy");
  walker.setLayer(Layers::Enemy);
  walker.transform().localPosition = {-10, 1, 0};
  walker.addComponent<Rigidbody>().useGravity = false;
  walker.addComponent<CapsuleCollider>();
  frames(2);
  EXPECT_FALSE(active(1, 0));

  // Taken before the player enters, because the trigger's object is gone after firing and areas[0]
  // can no longer be used then.
  const Handle<GameObject> opened(areas[0]->gameObject());
  // Puts the player in the middle of the opened area at once; the two frames that follow let the
  // contact be found and the wave start.
  player->transform().setPosition({-10, 1, 0});
  frames(2);
  EXPECT_TRUE(active(1, 0) && active(1, 1));
  EXPECT_FALSE(active(2, 0));
  EXPECT_FALSE(hand->HandActive);
  EXPECT_FALSE(opened) << "it fires once";
  // The list must match in full, so a second "wave_start 2" from a repeated trigger would fail
  // here.
  EXPECT_THAT(levelEvents(), ElementsAre("wave_start 1", "wave_clear 1", "wave_start 2"));
  EXPECT_EQ(traced.lines("level")[0]["level"], 4);
}

/// Clears both waves of a two-wave level; returns the levels reported complete.
class LevelEndTest : public EnemyWavesTest {
 protected:
  void clearBothWaves(bool loadNewLevel) {
    // The scene has to be registered before the level ends, since the wave system asks for it by
    // name. It is empty because only the switch of scene matters.
    engine.registerScene("Level5", [](Engine&) {});
    build({1, 1});
    waves->loadNewLevel = loadNewLevel;
    waves->levelName = "Level5";
    waves->onLevelComplete.add([this](int level) { completed.push_back(level); });
    frames(1);
    kill(0, 0);
    player->transform().setPosition({-10, 1, 0});
    frames(2);
    kill(1, 0);
    // With two waves, 2 is one past the last index. From here on no wave is current, so later
    // deaths must find nothing to count.
    EXPECT_EQ(waves->currentWave, 2);
    EXPECT_TRUE(waves->allWavesCompleted());
    kill(1, 0);
    kill(0, 0);
    EXPECT_EQ(waves->currentWave, 2) << "later deaths are ignored";
    EXPECT_THAT(completed, ElementsAre(4));
    // 160 frames at 60 per second are 2.67 s: the wait of 1 s and 1.67 s of the fade. The player
    // must still be there at this point.
    frames(60 + 100);  // 1 s, then most of the 2 s fade
    EXPECT_TRUE(playerAlive);
    EXPECT_TRUE(screens->UI_fader->img->enabled()) << "fading out";
    // Brings the total to 190 frames, about 3.17 s, just past the 3 s of wait and fade. The scene
    // may have been replaced by now, so what follows reads the trace and no scene object.
    frames(30);
    EXPECT_THAT(levelEvents(), ElementsAre("wave_start 1", "wave_clear 1", "wave_start 2", "wave_clear 2",
                                           "level_complete 2"));
  }
  std::vector<int> completed;
};

TEST_F(LevelEndTest, AfterTheLastWaveThePlayerGoesAndTheLevelCompleteScreenShows) {
  clearBothWaves(false);
  EXPECT_FALSE(playerAlive);
  EXPECT_TRUE(complete->activeSelf());
  EXPECT_EQ(engine.activeScene(), "");
}

TEST_F(LevelEndTest, AfterTheLastWaveTheNamedLevelLoadsWhenAsked) {
  clearBothWaves(true);
  // The fixture's raw pointers belong to the scene that was left, so only the engine is asked
  // here.
  EXPECT_EQ(engine.activeScene(), "Level5");
}

/// A kill box under a stage: the player and an enemy of the current wave.
class KillBoxTest : public EnemyWavesTest {
 protected:
  void buildScene() {
    // A single wave of two enemies, so clearing it also completes the level.
    build({2});
    engine.build([&] {
      GameObject& pit = engine.createObject("Pit");
      pit.setLayer(kAreaLayer);
      pit.transform().localPosition = {0, -5, 0};
      auto& box = pit.addComponent<BoxCollider>();
      // The box is 2 high around y = -5 and so reaches from -6 to -4, well below the units at y =
      // 1. Nothing touches it until a test moves a unit down.
      box.size = {40, 2, 40};
      box.isTrigger = true;
      killBox = &pit.addComponent<KillBox>();
      killBox->RestartOnPlayerKill = true;
    });
  }
  KillBox* killBox = nullptr;
};

TEST_F(KillBoxTest, APlayerFallingInIsGoneAtOnceAndTheLevelStartsAgainAfterTheFade) {
  int loads = 0;
  // Each load builds the level anew and points player and playerAlive at the new player. The lists
  // of areas and enemies are only added to, so index 0 still means the first load's objects.
  engine.registerScene("Pit", [&](Engine&) {
    ++loads;
    buildScene();
  });
  engine.loadScene("Pit");
  frames(2);
  ASSERT_EQ(loads, 1);
  player->transform().setPosition({0, -5, 0});
  frames(1);
  // Has to be checked before the restart, because the reload makes the handle refer to a new,
  // living player.
  EXPECT_FALSE(playerAlive);
  frames(40);  // 0.67 s of the 0.7 s fade
  EXPECT_EQ(loads, 1);
  // Counting the frame of the fall, this makes 45 frames or 0.75 s, just past the fade of 0.7 s.
  frames(4);
  EXPECT_EQ(loads, 2);
}

TEST_F(KillBoxTest, TheLastEnemyOfAWaveFallingInStillClearsIt) {
  buildScene();
  frames(1);
  // Leaves enemy 0 as the last of its wave, so its fall alone decides whether the wave is cleared.
  kill(0, 1);
  GameObject& faller = enemies[0][0]->gameObject();
  faller.addComponent<EnemyActions>();
  faller.transform().setPosition({0, -5, 0});
  faller.addComponent<Rigidbody>().useGravity = false;
  faller.addComponent<CapsuleCollider>();
  const Handle<GameObject> fallen(faller);
  // The test raises no death event for the faller. The wave has to learn of the loss from what the
  // kill box does.
  frames(2);
  EXPECT_FALSE(fallen);
  EXPECT_EQ(waves->currentWave, 1) << "an enemy gone without dying must not hold the level up";
  EXPECT_TRUE(waves->allWavesCompleted());
}

}  // namespace
}  // namespace qv::test
