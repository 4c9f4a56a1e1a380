// The fighter-selection panel on the main screen: buying, selecting, the list's shape, the
// action button before any tap, and a price that is not a 16-bit number.
#include <gmock/gmock.h>

#include "game/ui/main_screen_fixture.h"
#include "game/ui/player_selection_cell_ui.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using Wux::GlobalPlayerData;

class SelectionTest : public MainScreenTest {
 protected:
  void openFighters() {
    openMainScreen();
    tapAndSettle("ChangePlayer");
  }
  void openOpponents() {
    openMainScreen();
    tapAndSettle("ChangeOpponent");
  }
  int rowCount() { return selection().scrollView->totalItemCount(); }
  GameObject* row(int i) { return selection().scrollView->rowObject(i); }
  std::string actionSprite() { return spriteOf(dynamic_cast<Image*>(selection().btn->targetGraphic)); }
};

TEST_F(SelectionTest, TooFewCoinsForAFighterOpenTheCoinsScreenAndKeepTheBuyLabel) {
  openFighters();
  ASSERT_EQ(rowCount(), 3);
  ASSERT_TRUE(tap("Row1/Cell1"));  // Suri, 500 coins
  EXPECT_EQ(actionLabel(), "BUY 500");
  EXPECT_EQ(actionSprite(), "lock");
  EXPECT_EQ(spriteOf(selection().icon.get()), "portrait-fighter-4");
  ASSERT_TRUE(tap("Action"));
  EXPECT_TRUE(coinsScreenOpen());
  EXPECT_EQ(actionLabel(), "BUY 500");
  EXPECT_EQ(gsm().coins, 150);
  EXPECT_TRUE(gsm().isPlayerLocked(4));
  // The coins screen is on top: its close button is the one a tap on "Close" finds.
  ASSERT_TRUE(tap("InAppUI/Close"));
  EXPECT_FALSE(coinsScreenOpen());
}

TEST_F(SelectionTest, ABoughtFighterReadsSelectThenASecondPressSelectsItAndCloseStoresThePair) {
  gsm().updateCoin(100);
  openFighters();
  ASSERT_TRUE(tap("Row0/Cell1"));  // Mira, 200 coins
  EXPECT_EQ(actionLabel(), "BUY 200");
  ASSERT_TRUE(tap("Action"));
  EXPECT_EQ(gsm().coins, 50);
  EXPECT_FALSE(gsm().isPlayerLocked(2));
  EXPECT_EQ(actionLabel(), "SELECT");
  EXPECT_EQ(actionSprite(), "owned");
  frames(1);
  EXPECT_FALSE(row(0)->transform().find("Cell1/Lock")->gameObject().activeSelf());
  EXPECT_EQ(gsm().currentPlayer(), 1);

  ASSERT_TRUE(tap("Action"));
  EXPECT_EQ(actionLabel(), "SELECTED");
  EXPECT_EQ(gsm().currentPlayer(), 2);
  ASSERT_TRUE(tap("SelectionPanel/Close"));
  frames(30);
  EXPECT_FALSE(selection().gameObject().activeSelf());
  EXPECT_EQ(spriteOf(menu().player.get()), "portrait-fighter-2");
  EXPECT_EQ(menu().lblPlayerName->text, "MIRA");

  // The purchase was flushed with its coins: even a killed process keeps it.
  restart();
  EXPECT_FALSE(gsm().isPlayerLocked(2));
  EXPECT_EQ(gsm().coins, 50);
}

TEST_F(SelectionTest, OpponentsAreBoughtAndSelectedTheSameWay) {
  openOpponents();
  ASSERT_EQ(rowCount(), 4);
  EXPECT_EQ(selection().lblTitle->text, "CHOOSE YOUR OPPONENT");
  ASSERT_TRUE(tap("Row0/Cell1"));  // Tank, 150 coins
  ASSERT_TRUE(tap("Action"));
  EXPECT_EQ(gsm().coins, 0);
  ASSERT_TRUE(tap("Action"));
  EXPECT_EQ(gsm().currentEnemy(), 2);
  // Pressing it again on the current one does nothing.
  const std::string saved = prefs().getString(Wux::GameStateManager::kProfileKey);
  selection().lblSelect->text = "unchanged";
  ASSERT_TRUE(tap("Action"));
  EXPECT_EQ(actionLabel(), "unchanged");
  EXPECT_EQ(prefs().getString(Wux::GameStateManager::kProfileKey), saved);
}

TEST_F(SelectionTest, RowsAreNamedByTheRowTheyShowAndAnOddLastRowHasOnlyItsLeftHalf) {
  openMainScreen();
  roster().players.pop_back();  // five fighters
  tapAndSettle("ChangePlayer");
  ASSERT_EQ(rowCount(), 3);
  ASSERT_NE(row(2), nullptr);
  EXPECT_EQ(row(2)->name(), "Row2");
  EXPECT_TRUE(row(2)->transform().find("Cell0")->gameObject().activeSelf());
  EXPECT_FALSE(row(2)->transform().find("Cell1")->gameObject().activeSelf());
  EXPECT_TRUE(row(1)->transform().find("Cell1")->gameObject().activeSelf());
  EXPECT_EQ(row(2)->transform().find("Cell0/Price")->gameObject().getComponent<Text>()->text, "800");

  // Scrolled to the end and back, recycled rows take the names of the rows they show.
  selection().scrollView->setScrollPosition(selection().scrollView->maxScroll());
  frames(1);
  selection().scrollView->setScrollPosition(0);
  frames(1);
  for (int i = 0; i < 3; ++i) {
    GameObject* r = row(i);
    if (r) {
      EXPECT_EQ(r->name(), "Row" + std::to_string(i));
    }
  }

  // An empty list: no rows at all.
  tapAndSettle("SelectionPanel/Close");
  roster().players.clear();
  tapAndSettle("ChangePlayer");
  EXPECT_EQ(rowCount(), 0);
}

TEST_F(SelectionTest, TheActionButtonBeforeAnyTapStoresIdZeroWhichReadsAsOne) {
  openMainScreen();
  gsm().markDead();  // fighter 1 injured: the check runs on id 0, which has no record
  tapAndSettle("ChangePlayer");
  ASSERT_TRUE(tap("Action"));
  EXPECT_FALSE(alert.showing());
  EXPECT_EQ(actionLabel(), "SELECTED");
  EXPECT_EQ(gsm().userInfo.playerID, 0);
  EXPECT_EQ(gsm().currentPlayer(), 1);
  ASSERT_TRUE(tap("SelectionPanel/Close"));
  EXPECT_EQ(gsm().userInfo.playerID, 0);
  EXPECT_EQ(spriteOf(menu().player.get()), "portrait-fighter-1");
}

TEST_F(SelectionTest, AnInjuredFighterCannotBeSelected) {
  gsm().updateCoin(100);
  openFighters();
  ASSERT_TRUE(tap("Row0/Cell1"));
  ASSERT_TRUE(tap("Action"));  // bought Mira
  gsm().updatePlayer(2);
  gsm().markDead();
  gsm().updatePlayer(1);
  ASSERT_TRUE(tap("Row0/Cell1"));
  ASSERT_TRUE(tap("Action"));
  ASSERT_TRUE(alert.showing());
  EXPECT_EQ(alert.top()->title, "Player is Dead");
  EXPECT_EQ(gsm().currentPlayer(), 1);
  EXPECT_EQ(actionLabel(), "SELECT");
}

TEST_F(SelectionTest, APriceThatIsNoSixteenBitNumberAbandonsTheTapWithAnErrorLine) {
  openMainScreen();
  roster().players[1].price = "40000";
  roster().players[2].price = "12x";
  tapAndSettle("ChangePlayer");
  ASSERT_TRUE(tap("Row1/Cell1"));  // Suri: a good price first
  ASSERT_EQ(actionLabel(), "BUY 500");
  const std::string preview = spriteOf(selection().icon.get());
  for (const char* cell : {"Row0/Cell1", "Row1/Cell0"}) {
    LogCapture log;
    ASSERT_TRUE(tap(cell));
    EXPECT_TRUE(log.hasContaining(LogLevel::Error, "is not a whole number from -32768 to 32767")) << cell;
    EXPECT_EQ(actionLabel(), "BUY 500") << cell;
    EXPECT_EQ(selection().tempCharId, 4) << cell;
    EXPECT_EQ(spriteOf(selection().icon.get()), preview) << cell;
  }
}

}  // namespace
}  // namespace qv::test
