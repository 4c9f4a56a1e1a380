// The power-up panel on the older main screen: buying with enough and too few coins, a second
// purchase, buying both then starting, back with and without a purchase, the video and coins
// buttons, and the panel as the battle scene's state controller opens it.
#include "game/battle/power_up_ui.h"

#include <gmock/gmock.h>

#include "game/battle/game_state_controller.h"
#include "game/ui/older_flow_fixture.h"

namespace qv::test {
namespace {

// Buys power-ups by tapping the panel's buttons and compares the balance in memory, the icons, the
// alerts and the saved coins. Each test reaches the panel through the level grid, as a player
// does, except the last, which opens it through a state controller. Coins given by openPanel() are
// set in memory only, so what a restart brings back tells whether a purchase was written.
class PowerUpUITest : public OlderFlowTest {
 protected:
  /// The main screen with the panel opened from the grid for level `level`.
  void openPanel(int coins, int level = 2) {
    openMainScreen(3);
    gsm().coins = coins;
    // A failed ASSERT leaves only this helper and not the calling test, so the caller's next taps
    // would still run and fail as well.
    ASSERT_TRUE(tap("Play"));
    settle();
    ASSERT_TRUE(tap("Level" + std::to_string(level)));
    settle();
    ASSERT_TRUE(shown("PowerUpUI"));
  }
  std::string punchIcon() const { return spriteOf("DoublePunch"); }
  std::string kickIcon() const { return spriteOf("DoubleKick"); }
  // Restarts the game to read the balance, so the open panel is gone afterwards. Call it last, or
  // open the panel again.
  int storedCoins() {
    restart();  // what reached the disk
    return gsm().coins;
  }
};

TEST_F(PowerUpUITest, APowerUpCostsFifteenCoinsAndFourteenAreNotEnough) {
  struct Case {
    const char* button;
    int coins;
    bool bought;
  };
  // For each button, 15 coins are exactly enough and leave 0, while 14 are one short and stay 14.
  for (const Case& c : {Case{"DoublePunch", 15, true}, Case{"DoublePunch", 14, false}, Case{"DoubleKick", 15, true},
                        Case{"DoubleKick", 14, false}}) {
    SCOPED_TRACE(std::string(c.button) + " with " + std::to_string(c.coins));
    openPanel(c.coins);
    const bool punch = std::string(c.button) == "DoublePunch";
    const size_t eventsBefore = appEvents().size();
    // The balance given by openPanel() has not been saved, so the store still holds the older
    // value, or 150 if the key is absent. A refused purchase must leave that value alone.
    const int storedBefore = store->getInt("_loser", 150);
    ASSERT_TRUE(tap(c.button));
    frames(1);
    // Picks the bought power-up's flag; the opposite one is checked below, to catch a button wired
    // to the wrong purchase.
    bool& flag = punch ? gsm().isDoublePunch : gsm().isDoubleKick;
    EXPECT_EQ(flag, c.bought);
    EXPECT_FALSE(punch ? gsm().isDoubleKick : gsm().isDoublePunch);
    EXPECT_EQ(spriteOf(c.button), c.bought ? "coin-icon-15-2x" : "coin-icon-15");
    EXPECT_EQ(powerUps().coins->text, std::to_string(c.bought ? 0 : 14));
    if (c.bought) {
      EXPECT_EQ(topAlert(), "");
      EXPECT_THAT(appEvents(), ::testing::Contains(punch ? "2X_Punch" : "2X_Kick"));
      EXPECT_EQ(storedCoins(), 0);  // flushed at once
    } else {
      EXPECT_EQ(topAlert(), "Error|You don't have enough coins.|OK|");
      // A refused purchase must not be reported as an event either.
      EXPECT_EQ(appEvents().size(), eventsBefore);
      ASSERT_TRUE(alert.pressButton("OK"));
      EXPECT_EQ(storedCoins(), storedBefore);  // nothing was written
    }
    // Without this the next case could find its power-up already bought, or the other flag still
    // set.
    gsm().isDoublePunch = gsm().isDoubleKick = false;
  }
}

TEST_F(PowerUpUITest, ASecondPurchaseOfTheSamePowerUpIsRefused) {
  openPanel(100);
  ASSERT_TRUE(tap("DoubleKick"));
  ASSERT_TRUE(tap("DoubleKick"));
  EXPECT_EQ(topAlert(), "Error|You already purchased it.|OK|");
  // Only the first tap is charged: 100 - 15 = 85.
  EXPECT_EQ(gsm().coins, 85);
  EXPECT_TRUE(gsm().isDoubleKick);
  EXPECT_EQ(kickIcon(), "coin-icon-15-2x");
}

TEST_F(PowerUpUITest, BuyingBothThenStartingShowsThePriceIconsAgainAndKeepsTheFlagsForTheFight) {
  openPanel(40, 2);
  ASSERT_TRUE(tap("DoublePunch"));
  ASSERT_TRUE(tap("DoubleKick"));
  // Two purchases at 15 each: 40 - 30 = 10.
  EXPECT_EQ(gsm().coins, 10);
  EXPECT_EQ(punchIcon(), "coin-icon-15-2x");
  EXPECT_EQ(kickIcon(), "coin-icon-15-2x");

  ASSERT_TRUE(tap("Start"));
  // The icons return to the price art as soon as the start is accepted, while the flags checked
  // below must stay set for the fight in the new scene.
  EXPECT_EQ(punchIcon(), "coin-icon-15");
  EXPECT_EQ(kickIcon(), "coin-icon-15");
  EXPECT_TRUE(shown("LoadingOverlay"));
  EXPECT_TRUE(logs.has(LogLevel::Debug, "startAnimation-loadingAni"));
  frames(1);
  EXPECT_EQ(engine.activeScene(), "Level2");
  EXPECT_TRUE(gsm().isDoublePunch);
  EXPECT_TRUE(gsm().isDoubleKick);
  EXPECT_EQ(gsm().levelToLoad, 2);
}

TEST_F(PowerUpUITest, StartingALevelThatCannotLoadPutsNoLoadingScreenUp) {
  // A locked level (the panel opened for it by a level scene) and a level missing from the
  // build: the overlay would never come down again.
  struct Case {
    int level;
    const char* line;
  };
  for (const Case& c : {Case{3, "Level 3 is not unlocked"}, Case{4, "Scene Level4 couldn't be loaded: it is not registered"}}) {
    SCOPED_TRACE(c.level);
    openPanel(30, 1);
    // With level 2 reached, level 3 is still locked and is refused with a warning. With level 4
    // reached, the lock check passes and the load itself fails with an error, so the two cases
    // cover both refusals.
    gsm().level = c.level == 3 ? 2 : 4;
    // Overwritten after the panel was opened for level 1, because the grid is not the way to these
    // levels.
    powerUps().levelToLoad = c.level;
    ASSERT_TRUE(tap("DoublePunch"));
    // Drops earlier lines so that the one found below was written by this start.
    logs.clear();
    ASSERT_TRUE(tap("Start"));
    frames(1);
    EXPECT_FALSE(shown("LoadingOverlay"));
    EXPECT_EQ(engine.activeScene(), "MainScreen");
    EXPECT_TRUE(logs.hasContaining(c.level == 3 ? LogLevel::Warning : LogLevel::Error, c.line));
    EXPECT_EQ(punchIcon(), "coin-icon-15-2x");  // still bought, and shown so
    // The purchase is still held, so Back asks first; confirming closes the question before the
    // next case opens the panel again.
    EXPECT_TRUE(tap("Back"));
    ASSERT_TRUE(alert.pressButton("Go Back"));
    gsm().isDoublePunch = false;
  }
}

TEST_F(PowerUpUITest, BackWithAPurchaseWarnsAndGoBackKeepsTheCoinsSpent) {
  openPanel(30);
  ASSERT_TRUE(tap("Back"));
  settle();
  EXPECT_FALSE(shown("PowerUpUI"));  // nothing bought: no question asked
  EXPECT_EQ(topAlert(), "");

  // The grid is back in front after the panel closed, so a level can be tapped without reopening
  // the main screen.
  ASSERT_TRUE(tap("Level1"));
  settle();
  ASSERT_TRUE(tap("DoublePunch"));
  ASSERT_TRUE(tap("Back"));
  EXPECT_EQ(topAlert(),
            "Error|Going back will lost your purchased Double Kick/Double Punch Powers. Are you sure you want to go "
            "back?|Go Back|Cancel");
  // Cancel must leave both the panel and the purchase in place; the second Back below relies on
  // the question being asked again.
  ASSERT_TRUE(alert.pressButton("Cancel"));
  settle();
  EXPECT_TRUE(shown("PowerUpUI"));

  ASSERT_TRUE(tap("Back"));
  ASSERT_TRUE(alert.pressButton("Go Back"));
  settle();
  EXPECT_FALSE(shown("PowerUpUI"));
  // Going back refunds nothing: 30 - 15 = 15, and the restart below reads the same number from the
  // store.
  EXPECT_EQ(gsm().coins, 15);
  EXPECT_TRUE(gsm().isDoublePunch);  // cleared when a level is chosen again
  EXPECT_EQ(storedCoins(), 15);
}

TEST_F(PowerUpUITest, ChoosingALevelAgainClearsThePowerUpsAndTheirIcons) {
  openPanel(30, 1);
  ASSERT_TRUE(tap("DoublePunch"));
  ASSERT_TRUE(tap("Back"));
  ASSERT_TRUE(alert.pressButton("Go Back"));
  settle();
  // The clearing belongs to choosing a level and not to closing the panel; picking a different
  // level also shows that label and target follow the new choice.
  ASSERT_TRUE(tap("Level2"));
  settle();
  EXPECT_FALSE(gsm().isDoublePunch);
  EXPECT_EQ(punchIcon(), "coin-icon-15");
  EXPECT_EQ(powerUps().levelLabel->text, "LEVEL 2");
  EXPECT_EQ(powerUps().levelToLoad, 2);
}

TEST_F(PowerUpUITest, TheCoinsButtonOpensTheCoinsScreenAndTheVideoPaysIntoTheBalance) {
  openPanel(10);
  ASSERT_TRUE(tap("PowerUpUI/Coins"));
  frames(1);
  EXPECT_TRUE(shown("InAppUI"));
  ASSERT_TRUE(tap("InAppUI/Close"));
  frames(1);

  ASSERT_TRUE(tap("WatchVideo"));
  // The video has to be finished before it is closed for the reward to count.
  ASSERT_TRUE(ads.finish());
  ASSERT_TRUE(ads.close());
  frames(2);
  // The video adds 50 to the starting 10, and the open panel's label has to follow without being
  // reopened.
  EXPECT_EQ(gsm().coins, 60);
  EXPECT_EQ(powerUps().coins->text, "60");
}

TEST_F(PowerUpUITest, TheBattleScenesControllerOpensThePanelForALevel) {
  openMainScreen(3);
  // The controller is created by hand on the main screen, with only the panel connected, so no
  // battle scene is needed for this path.
  GameObject& host = engine.createObject("GameStateController");
  auto& state = host.addComponent<Wux::GameStateController>();
  state.powerUI = &powerUps().gameObject();
  frames(1);
  state.loadLevel(3);
  settle();
  EXPECT_TRUE(shown("PowerUpUI"));
  EXPECT_EQ(powerUps().levelToLoad, 3);
}

}  // namespace
}  // namespace qv::test
