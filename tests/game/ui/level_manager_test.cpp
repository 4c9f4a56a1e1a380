// The level grid: the allowed levels relabelled and unlocked, the rest left locked, a locked
// level doing nothing, and an allowed one opening the power-up panel with both power-ups cleared.
#include "game/ui/level_manager.h"

#include <gmock/gmock.h>

#include "game/ui/older_flow_fixture.h"

namespace qv::test {
namespace {

class LevelManagerTest : public OlderFlowTest {
 protected:
  std::string labelOf(int k) const {
    GameObject* tile = object(Wux::LevelManager::buttonName(k));
    Text* text = tile ? tile->getComponentInChildren<Text>(true) : nullptr;
    return text ? text->text : "<none>";
  }
};

TEST_F(LevelManagerTest, TheGridUnlocksAndNumbersTheAllowedLevelsOnly) {
  struct Case {
    int level;
    int unlocked;
  };
  for (const Case& c : {Case{3, 3}, Case{70, 50}, Case{0, 0}, Case{-4, 0}, Case{50, 50}}) {
    SCOPED_TRACE(c.level);
    openMainScreen(c.level);
    ASSERT_TRUE(tap("Play"));
    settle();
    ASSERT_TRUE(shown("LevelUI"));
    for (int k = 1; k <= Wux::LevelManager::kButtons; ++k) {
      SCOPED_TRACE(k);
      const bool unlocked = k <= c.unlocked;
      EXPECT_EQ(spriteOf(Wux::LevelManager::buttonName(k)), unlocked ? "level-unlock" : "level-locked");
      EXPECT_EQ(labelOf(k), unlocked ? std::to_string(k) : "");
    }
  }
  EXPECT_EQ(logs.count(LogLevel::Warning), 0u);
}

TEST_F(LevelManagerTest, ALevelAboveTheAllowedOneDoesNothing) {
  openMainScreen(3);
  gsm().isDoublePunch = true;  // bought and left behind
  ASSERT_TRUE(tap("Play"));
  settle();
  ASSERT_TRUE(tap("Level4"));
  settle();
  EXPECT_FALSE(shown("PowerUpUI"));
  EXPECT_TRUE(gsm().isDoublePunch);
  component<Wux::LevelManager>().loadGame(51);
  settle();
  EXPECT_FALSE(shown("PowerUpUI"));

  ASSERT_TRUE(tap("Level3"));
  settle();
  EXPECT_TRUE(shown("PowerUpUI"));
  EXPECT_FALSE(gsm().isDoublePunch);
  EXPECT_FALSE(gsm().isDoubleKick);
  EXPECT_EQ(powerUps().levelToLoad, 3);
}

TEST_F(LevelManagerTest, CloseHidesTheGrid) {
  openMainScreen();
  ASSERT_TRUE(tap("Play"));
  settle();
  ASSERT_TRUE(tap("LevelUI/Close"));
  settle();
  EXPECT_FALSE(shown("LevelUI"));
  EXPECT_TRUE(tap("Play"));  // the menu takes taps again
}

}  // namespace
}  // namespace qv::test
