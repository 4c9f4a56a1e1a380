// The battle controller over whole battles: rounds, ties, training, the end of a battle with
// reward or injury, the popup's buttons after an optional interstitial, and the rematch.
#include "game/battle/game_controller.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle_scene_fixture.h"
#include "game/services/trace_capture.h"
#include "game/state/prefstash_serialize.h"

namespace qv::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Plays battles on the scene fixture and checks the outcome where it lands: the live managers, the
// saved profile, the recorded alerts, the trace lines and the app events. A fighter's death is
// reported either by calling the controller's handlers directly or by draining hit points, and the
// test then advances time by the controller's own delay constants plus or minus a small margin, so
// a changed delay moves the checks with it. The helpers below only read state; none of them
// advances the game.
class GameControllerTest : public BattleSceneTest {
 protected:
  /// The alerts shown so far, by message.
  std::vector<std::string> alertMessages() const {
    std::vector<std::string> out;
    for (const auto& r : alert.records()) out.push_back(r.message);
    return out;
  }
  /// The profile as saved in the store now.
  static Wux::UserInfo savedProfile() {
    // Both a missing store entry and a missing profile 232 end in a default UserInfo, so a profile
    // that was not saved fails the caller's expectation instead of throwing from at().
    auto saved = Wux::PrefstashSerialize::Load<Wux::UserInfoMap>(Wux::GameStateManager::kProfileKey);
    return saved && saved->contains(232) ? saved->at(232) : Wux::UserInfo{};
  }
  /// The "battle" trace lines' events, in order.
  static std::vector<std::string> events(const TraceCapture& capture) {
    std::vector<std::string> out;
    // The JSON value converts to std::string here, so each "battle" line must carry a text "event"
    // field.
    for (const auto& line : capture.lines("battle")) out.push_back(line["event"]);
    return out;
  }
  // Counts over every event sent so far, so a caller compares the number before and after the step
  // it is testing.
  int rateRequests() const {
    auto all = appEvents();
    return static_cast<int>(std::count(all.begin(), all.end(), "fb_mobile_rate"));
  }
};

TEST_F(GameControllerTest, TheCountdownShowsTheRoundThenTheFightStartsAfterThreeSeconds) {
  loadBattle();
  EXPECT_EQ(startLabel(), "Round 1");
  EXPECT_FALSE(controller().enemy->enableAI);
  EXPECT_FALSE(controlsOn());
  EXPECT_TRUE(timer().stop);
  EXPECT_FALSE(popUpShown());
  EXPECT_TRUE(controller().audioPlayer->isPlaying());  // music is on in a fresh game

  // Stops 0.1 s short of the countdown's end to catch a fight that starts early; toFight() then
  // covers the rest.
  ASSERT_TRUE(runGame(GameController::kCountdownSeconds - 0.1));
  EXPECT_FALSE(controller().enemy->enableAI);
  toFight();
  EXPECT_EQ(startLabel(), "");
  EXPECT_TRUE(controller().enemy->enableAI);
  EXPECT_TRUE(controlsOn());
  EXPECT_FALSE(timer().stop);
  EXPECT_TRUE(timer().lblTimer->gameObject().activeSelf());
}

TEST_F(GameControllerTest, ABattleWonTwoNilInTestingModePaysOnceUnlocksAndOffersEveryButton) {
  // Set before loadBattle(), because the scene takes the flag while it is being built.
  testMode = true;
  // Opened before the scene loads so that the first "countdown" line is captured too.
  TraceCapture capture;
  loadBattle();
  // Both fighters start every round with 5 hit points in testing mode.
  EXPECT_EQ(enemyHp().MaxHp, 5);
  EXPECT_EQ(enemyHp().CurrentHp, 5);
  EXPECT_EQ(playerHp().MaxHp, 5);
  EXPECT_EQ(playerHp().CurrentHp, 5);
  toFight();
  // By the time this returns the next round's scene is already up, which is why round 2 and its
  // label can be checked at once.
  winRound();
  EXPECT_EQ(bm().round, 2);
  EXPECT_EQ(score(), "1:0");
  EXPECT_EQ(startLabel(), "Round 2");
  EXPECT_EQ(stars(), "1:0");
  EXPECT_EQ(playerHp().CurrentHp, 5);

  toFight();
  // Read before the deciding death, so the later differences cover everything the end of the
  // battle pays.
  const int coinsBefore = gsm().coins;
  // The score goes from 1:0 to 2:0 with this death, which decides the battle.
  controller().onEnemyDead(&enemyObject());
  // A second death report of the same round (the player falling in the same exchange, or the
  // opponent's event raised twice) changes nothing.
  controller().onPlayerDead(&playerObject());
  controller().onEnemyDead(&enemyObject());
  EXPECT_DOUBLE_EQ(engine.time().timeScale(), GameController::kSlowMotionScale);
  EXPECT_FALSE(controlsOn());
  ASSERT_TRUE(runGame(GameController::kSlowMotionSeconds + 0.05));

  // The battle is over: 35 coins flushed, one more in memory; the opponent counts as beaten.
  EXPECT_DOUBLE_EQ(engine.time().timeScale(), 1.0);
  EXPECT_EQ(gsm().coins, coinsBefore + kReward + 1);
  EXPECT_THAT(gsm().userInfo.lostEnemies, ElementsAre(1));
  // Score and round are already back at their starting values while the popup is up, yet
  // battleResult still holds the outcome.
  EXPECT_EQ(score(), "0:0");
  EXPECT_EQ(bm().round, 1);
  EXPECT_EQ(bm().battleResult, BattleResult::PlayerWin);
  EXPECT_EQ(stars(), "1:0");  // not updated again under the popup
  EXPECT_TRUE(popUpShown());
  EXPECT_FALSE(shown(popUp().nextBtn));
  EXPECT_EQ(startLabel(), "");
  EXPECT_FALSE(controller().audioPlayer->isPlaying());
  auto* stateSound = state().audioSource.get();
  EXPECT_EQ(stateSound->clip, youWin);
  EXPECT_TRUE(stateSound->isPlaying());
  EXPECT_FALSE(admob().bannerAd->isVisible());

  // Two seconds later (no interstitial loaded): next, share and rematch, and the unlock.
  ASSERT_TRUE(runGame(GameController::kButtonsDelaySeconds - 0.1));
  EXPECT_FALSE(shown(popUp().nextBtn));
  ASSERT_TRUE(runGame(0.2));
  EXPECT_TRUE(shown(popUp().nextBtn));
  EXPECT_TRUE(shown(popUp().shareBtn));
  EXPECT_TRUE(shown(popUp().reMatchBtn));
  EXPECT_THAT(alertMessages(), ElementsAre("A new opponent has been unlocked!"));
  // Five more seconds give a second payment or a second alert, caused by the repeated death
  // reports, time to show up.
  ASSERT_TRUE(runGame(5));
  EXPECT_EQ(gsm().coins, coinsBefore + kReward + 1);  // paid once
  EXPECT_EQ(alert.records().size(), 1u);

  // Round 1 gives four lines and ends in "round_end"; round 2 gives five, with "battle_end" in
  // that place and "popup_buttons" after it.
  EXPECT_THAT(events(capture), ElementsAre("countdown", "fight", "slowmo", "round_end", "countdown", "fight",
                                           "slowmo", "battle_end", "popup_buttons"));
  // Counting from zero, 0 to 3 belong to round 1 and 4 to 6 are round 2's countdown, fight and
  // slow motion, so 7 is "battle_end". Its score of 2:0 and round 2 are the values from before the
  // battle info was reset.
  auto end = capture.lines("battle")[7];
  EXPECT_EQ(end["result"], "player_win");
  EXPECT_EQ(end["score"], nlohmann::json::array({2, 0}));
  EXPECT_EQ(end["round"], 2);

  // Saved: the beaten opponent and the unlocked one. Flushed: the reward, without the extra
  // coin, survives even a killed app.
  Wux::UserInfo profile = savedProfile();
  EXPECT_THAT(profile.lostEnemies, ElementsAre(1));
  EXPECT_TRUE(profile.enemyInfo.contains(2));
  restart();
  EXPECT_EQ(gsm().coins, coinsBefore + kReward);
}

TEST_F(GameControllerTest, ARematchStartsANewBattleAgainstTheSameOpponentFromRoundOne) {
  testMode = true;
  loadBattle();
  toFight();
  winRound();
  toFight();
  winRound();
  // The second won round ended the battle, but the rematch button appears only after the popup's
  // own delay.
  ASSERT_TRUE(runGame(GameController::kButtonsDelaySeconds + 0.1));
  ASSERT_TRUE(shown(popUp().reMatchBtn));
  // Taken just before the click, so that exactly one new scene can be attributed to it.
  const int built = scenesBuilt;
  popUp().reMatchBtn->click();
  frames(2);
  EXPECT_EQ(scenesBuilt, built + 1);
  EXPECT_EQ(startLabel(), "Round 1");
  EXPECT_EQ(score(), "0:0");
  // The old scene still showed 1:0 under its popup; the new one has to read the reset score.
  EXPECT_EQ(stars(), "0:0");
  EXPECT_FALSE(popUpShown());
  EXPECT_TRUE(admob().bannerAd->isVisible());
}

TEST_F(GameControllerTest, ALostBattleInjuresTheFighterBeforeThePopupAndOffersNoRematch) {
  loadBattle();
  toFight();
  loseRound();
  EXPECT_EQ(stars(), "0:1");
  toFight();
  const int coins = gsm().coins;
  controller().onPlayerDead(&playerObject());
  // The result is settled when the slow motion ends; the popup comes in the same step.
  ASSERT_TRUE(runGame(GameController::kSlowMotionSeconds - 0.05));
  EXPECT_FALSE(popUpShown());
  EXPECT_FALSE(gsm().isPlayerDead(1));
  ASSERT_TRUE(runGame(0.1));
  EXPECT_TRUE(popUpShown());
  EXPECT_TRUE(gsm().isPlayerDead(1));
  // Read from the store right after the popup appears, which shows that the injury is saved
  // without waiting for a button.
  const Wux::UserInfo saved = savedProfile();
  // find() yields a null pointer for an unknown fighter, so this must stop the test before the
  // next line dereferences it.
  ASSERT_NE(saved.playerInfo.find(1), nullptr);
  EXPECT_TRUE(saved.playerInfo.find(1)->isDead);
  EXPECT_EQ(gsm().coins, coins);
  EXPECT_EQ(state().audioSource->clip, youLose);
  EXPECT_EQ(bm().battleResult, BattleResult::PlayerLose);
  EXPECT_TRUE(gsm().userInfo.lostEnemies.empty());

  ASSERT_TRUE(runGame(GameController::kButtonsDelaySeconds + 0.1));
  EXPECT_TRUE(shown(popUp().nextBtn));
  EXPECT_TRUE(shown(popUp().shareBtn));
  // The fighter is now marked dead, so the popup leaves the rematch out while next and share still
  // appear.
  EXPECT_FALSE(shown(popUp().reMatchBtn));
  EXPECT_TRUE(alert.records().empty());  // nothing beaten yet: nothing to unlock

}

TEST_F(GameControllerTest, ATimeUpAtOneAllTiesTheRoundAndTheFourthRoundFollowsAnInterstitial) {
  TraceCapture capture;
  loadBattle();
  toFight();
  // One round won and one lost give 1:1 going into round 3, so neither fighter has the two wins
  // that end a battle.
  winRound();
  toFight();
  loseRound();
  ASSERT_EQ(bm().round, 3);
  toFight();
  runOutTheClock();
  EXPECT_EQ(startLabel(), "Times UP!");
  EXPECT_FALSE(controller().enemy->enableAI);
  EXPECT_FALSE(controlsOn());
  EXPECT_EQ(bm().battleResult, BattleResult::Tied);
  EXPECT_EQ(score(), "1:1");
  EXPECT_DOUBLE_EQ(engine.time().timeScale(), 1.0);  // no slow motion after a time-up

  // An interstitial is ready this time: the fourth round waits for it to close.
  ads.fill(AdFormat::Interstitial);
  frames(1);
  const int built = scenesBuilt;
  ASSERT_TRUE(runGame(GameController::kBetweenRoundsSeconds + 0.1));
  // The round counter moves on before the ad closes; only the loading of the next scene is held
  // back.
  EXPECT_EQ(bm().round, 4);
  EXPECT_TRUE(ads.fullScreen().has_value());
  // Time keeps running under the open ad, and no scene may be built until it is closed.
  ASSERT_TRUE(runGame(5));
  EXPECT_EQ(scenesBuilt, built);
  ASSERT_TRUE(ads.close());
  frames(3);
  EXPECT_EQ(scenesBuilt, built + 1);
  EXPECT_EQ(startLabel(), "Round 4");
  EXPECT_EQ(score(), "1:1");
  EXPECT_EQ(stars(), "1:1");
  toFight();
  EXPECT_TRUE(controller().enemy->enableAI);

  auto lines = capture.lines("battle");
  // Looked up by name, since its position depends on how many lines the two earlier rounds wrote.
  auto tie = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l["event"] == "time_up"; });
  ASSERT_NE(tie, lines.end());
  // The line keeps the round that was tied, although the manager already counts round 4.
  EXPECT_EQ((*tie)["round"], 3);
  EXPECT_EQ((*tie)["score"], nlohmann::json::array({1, 1}));
}

TEST_F(GameControllerTest, ADeathAfterTheTimeUpDoesNotCountForTheTiedRound) {
  loadBattle();
  toFight();
  runOutTheClock();
  // The time-up has settled the round, so this report must start no slow motion and add no point.
  // The score is still 0:0 when round 2 begins.
  controller().onEnemyDead(&enemyObject());
  EXPECT_DOUBLE_EQ(engine.time().timeScale(), 1.0);
  ASSERT_TRUE(runGame(GameController::kBetweenRoundsSeconds + 0.1));
  frames(2);
  EXPECT_EQ(bm().round, 2);
  EXPECT_EQ(score(), "0:0");
}

TEST_F(GameControllerTest, ADeathDuringTheCountdownEndsTheRoundWithoutStartingTheFight) {
  loadBattle();
  // One second in, the three-second countdown is still running when the death arrives.
  ASSERT_TRUE(runGame(1));
  controller().onEnemyDead(&enemyObject());
  ASSERT_TRUE(runGame(GameController::kSlowMotionSeconds + 0.05));
  // The death has to cancel the countdown. If its last step still ran, it would switch on the
  // opponent, the clock and the controls in a round that is already decided.
  EXPECT_FALSE(controller().enemy->enableAI);
  EXPECT_TRUE(timer().stop);
  EXPECT_FALSE(controlsOn());
  EXPECT_EQ(score(), "1:0");
  ASSERT_TRUE(runGame(GameController::kBetweenRoundsSeconds + 0.1));
  frames(2);
  EXPECT_EQ(bm().round, 2);
}

TEST_F(GameControllerTest, BothFightersFallingInOneExchangeEndTheRoundOnce) {
  loadBattle();
  toFight();
  // Real deaths through the fighters' own events, in one frame.
  enemyHp().SubstractHealth(enemyHp().CurrentHp);
  // The enemy's death was reported first and decides the round for the player; this one finds the
  // round over. The order of the two calls is what makes the expected score 1:0.
  playerHp().SubstractHealth(playerHp().CurrentHp);
  frames(1);
  EXPECT_EQ(score(), "1:0");
  EXPECT_EQ(bm().battleResult, BattleResult::PlayerWin);
  // Covers both waits in one go, the slow motion and then the pause between rounds, with 0.2 s to
  // spare.
  ASSERT_TRUE(runGame(GameController::kSlowMotionSeconds + GameController::kBetweenRoundsSeconds + 0.2));
  frames(2);
  EXPECT_EQ(bm().round, 2);
}

TEST_F(GameControllerTest, TrainingTakesNoDamageHidesTheClockAndRepeatsRoundsWithoutEnd) {
  // Must be set before the scene loads, because the fighters and the clock are set up for training
  // at that point.
  GlobalPlayerData::isTraining = true;
  const int coins = gsm().coins;
  loadBattle();
  // Three rounds are enough to show that training does not stop where an ordinary battle could.
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(startLabel(), "Round " + std::to_string(round));
    toFight();
    EXPECT_TRUE(playerHp().invulnerable);
    EXPECT_TRUE(enemyHp().invulnerable);
    EXPECT_FALSE(timer().lblTimer->gameObject().activeSelf());
    const int hp = enemyHp().CurrentHp;
    // Removing the full hit points would kill a fighter who can be hurt. Here the value has to
    // stay as it was and no death may end the round.
    enemyHp().SubstractHealth(hp);
    playerHp().SubstractHealth(playerHp().CurrentHp);
    frames(1);
    EXPECT_EQ(enemyHp().CurrentHp, hp);
    // The unseen clock runs its full time, then ties the round.
    ASSERT_TRUE(runGame(kRoundSeconds - 1));
    EXPECT_EQ(startLabel(), "");
    ASSERT_TRUE(runGame(1.1));
    EXPECT_EQ(startLabel(), "Times UP!");
    ASSERT_TRUE(runGame(GameController::kBetweenRoundsSeconds + 0.1));
    frames(2);
    // A tied round adds no point to either side, so the score cannot reach the two wins that would
    // open the popup.
    EXPECT_EQ(score(), "0:0");
  }
  EXPECT_FALSE(popUpShown());
  EXPECT_EQ(gsm().coins, coins);
  EXPECT_FALSE(gsm().isPlayerDead(1));
  EXPECT_TRUE(alert.records().empty());
}

TEST_F(GameControllerTest, ABattleSceneStartedOnItsOwnTrainsAsTheBuildSettingSays) {
  struct Case {
    bool chosenOnTheMainScreen;
    const char* setting;
    bool training;
  };
  // Training results only when no fighters were chosen and the setting is "true". The third case
  // shows that a choice made on the main screen outweighs the setting.
  for (const Case& c : {Case{false, "true", true}, Case{false, "false", false}, Case{true, "true", false}}) {
    SCOPED_TRACE(std::to_string(c.chosenOnTheMainScreen) + " " + c.setting);
    Settings::global().set(GameController::kTrainingSetting, c.setting);
    // Cleared for each case, since the first one leaves the flag true and would hide a scene that
    // fails to decide for itself.
    GlobalPlayerData::isTraining = false;
    GlobalPlayerData::Player1Prefab = c.chosenOnTheMainScreen ? std::string(content::kPlayerFighterTemplate) : "";
    GlobalPlayerData::EnemyPrefab = c.chosenOnTheMainScreen ? std::string(content::kEnemyFighterTemplate) : "";
    loadBattle();
    toFight();
    EXPECT_EQ(GlobalPlayerData::isTraining.get(), c.training);
    // Checks the effect as well as the flag: the decision must come before the fighters are set
    // up, or they would keep the wrong vulnerability.
    EXPECT_EQ(enemyHp().invulnerable, c.training);
  }
}

TEST_F(GameControllerTest, TheRatePromptIsAskedForOnlyInRoundOneAfterAFirstWin) {
  struct Case {
    bool beatenBefore;
    int round;
    int requests;
  };
  // The three cases leave out one condition at a time: no earlier win, then both conditions met,
  // then an earlier win but round 2. Only the middle one sends a request.
  for (const Case& c : {Case{false, 1, 0}, Case{true, 1, 1}, Case{true, 2, 0}}) {
    SCOPED_TRACE(std::to_string(c.beatenBefore) + " round " + std::to_string(c.round));
    gsm().userInfo.lostEnemies.clear();
    if (c.beatenBefore) gsm().userInfo.lostEnemies.push_back(1);
    bm().resetBattleInfo();
    // A reset battle stands at round 1, so the loop runs once for round 2 and not at all for round
    // 1.
    for (int r = 1; r < c.round; ++r) bm().incrementRound();
    const int before = rateRequests();
    loadBattle();
    EXPECT_EQ(rateRequests() - before, c.requests);
  }
}

TEST_F(GameControllerTest, TheButtonsWaitForTheInterstitialAfterTheBattle) {
  loadBattle();
  toFight();
  loseRound();
  toFight();
  // Filled in the second round, so the break after the first one could not use it up. The defeat
  // that follows is the second and ends the battle.
  ads.fill(AdFormat::Interstitial);
  frames(1);
  controller().onPlayerDead(&playerObject());
  // By now the buttons would be due, but the ad has opened in their place and they have to wait
  // for it to close.
  ASSERT_TRUE(runGame(GameController::kSlowMotionSeconds + GameController::kButtonsDelaySeconds + 0.1));
  EXPECT_TRUE(ads.fullScreen().has_value());
  EXPECT_FALSE(shown(popUp().nextBtn));
  ASSERT_TRUE(ads.close());
  frames(2);
  EXPECT_TRUE(shown(popUp().nextBtn));
  EXPECT_FALSE(shown(popUp().reMatchBtn));
}

TEST_F(GameControllerTest, AnInterstitialClosingAfterTheBattleSceneWasLeftLoadsNothing) {
  loadBattle();
  toFight();
  ads.fill(AdFormat::Interstitial);
  frames(1);
  controller().onEnemyDead(&enemyObject());
  ASSERT_TRUE(runGame(GameController::kSlowMotionSeconds + GameController::kBetweenRoundsSeconds + 0.1));
  ASSERT_TRUE(ads.fullScreen().has_value());
  // The scene is left while the next round is still waiting for the ad to close.
  engine.loadScene("FL-MainScreen");
  frames(2);
  ASSERT_TRUE(ads.close());
  frames(3);
  // If the waiting step still acted after its scene was gone, it would load round 2 and pull the
  // player out of the main screen.
  EXPECT_EQ(engine.activeScene(), "FL-MainScreen");
}

/// A pause of the whole game (time scale 0) during each waiting step of the round holds that
/// step; when time runs again it goes on with exactly the time it had left. The pause button
/// itself only acts while the clock runs, so it leaves these steps alone.
TEST_F(GameControllerTest, AFrozenGameHoldsTheCountdownTheSlowMotionAndTheWaitAfterATimeUp) {
  enum class Step { Countdown, SlowMotion, AfterTimeUp };
  for (Step step : {Step::Countdown, Step::SlowMotion, Step::AfterTimeUp}) {
    SCOPED_TRACE(static_cast<int>(step));
    // An earlier step leaves a score and a round behind; without the reset the check for round 2
    // below would start from the wrong number.
    bm().resetBattleInfo();
    loadBattle();
    // Here `left` is the full length of the step under test and `done` turns true once the step
    // has finished. The countdown is the default, and the two other steps replace both.
    double left = GameController::kCountdownSeconds;
    std::function<bool()> done = [&] { return controller().enemy->enableAI; };
    if (step != Step::Countdown) {
      toFight();
      if (step == Step::SlowMotion) {
        controller().onEnemyDead(&enemyObject());
        left = GameController::kSlowMotionSeconds;
        done = [&] { return engine.time().timeScale() == 1.0; };
      } else {
        runOutTheClock();
        left = GameController::kBetweenRoundsSeconds;
        done = [&] { return bm().round == 2; };
      }
    }
    ASSERT_TRUE(runGame(left / 2));
    // During the slow motion this is not 1, so the same value has to be put back after the freeze.
    const double scale = engine.time().timeScale();

    // The pause button is ignored here.
    state().pauseOrResumeGame();
    EXPECT_DOUBLE_EQ(engine.time().timeScale(), scale);
    EXPECT_FALSE(timer().pauseAlert->activeSelf());

    engine.time().setTimeScale(0);
    runReal(20);

    EXPECT_FALSE(done());
    engine.time().setTimeScale(scale);
    // Half the step ran before the freeze, so this ends 0.05 s early and the next 0.1 s ends 0.05
    // s late. For the three-second countdown that is 1.5 + 1.45 = 2.95 s, then 3.05 s.
    ASSERT_TRUE(runGame(left / 2 - 0.05));
    EXPECT_FALSE(done());
    ASSERT_TRUE(runGame(0.1));
    EXPECT_TRUE(done());
  }
}

TEST_F(GameControllerTest, PausingTheFightHoldsClockAndOpponentAndResumingGoesOnExactly) {
  loadBattle();
  toFight();
  ASSERT_TRUE(runGame(10));
  // Kept so that the rest of the round can be measured from the very moment of the pause.
  const float left = timer().time;
  state().pauseOrResumeGame();
  EXPECT_DOUBLE_EQ(engine.time().timeScale(), 0.0);
  EXPECT_TRUE(timer().pauseAlert->activeSelf());
  runReal(30);
  EXPECT_FLOAT_EQ(timer().time, left);
  state().pauseOrResumeGame();
  EXPECT_DOUBLE_EQ(engine.time().timeScale(), 1.0);
  EXPECT_FALSE(timer().pauseAlert->activeSelf());
  // Ends 0.1 s before the time runs out, so time lost during the pause would show as an early
  // time-up. The 0.3 s after it leave room for the clock, which reports a frame after it reaches
  // zero.
  ASSERT_TRUE(runGame(left - 0.1));
  EXPECT_EQ(startLabel(), "");
  ASSERT_TRUE(runGame(0.3));
  EXPECT_EQ(startLabel(), "Times UP!");
}

}  // namespace
}  // namespace qv::test
