#include "game/state/characters.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "game/state/game_state_fixture.h"
#include "game/state/profile_codec.h"
#include "platform/ui.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using Wux::CharacterModel;
using Wux::Characters;
using Wux::UserInfo;

CharacterModel model(int id, std::string prefab, std::shared_ptr<const Sprite> image = nullptr) {
  CharacterModel m;
  m.charId = id;
  m.prefab = std::move(prefab);
  m.image = std::move(image);
  return m;
}

std::vector<int> ids(const std::vector<CharacterModel>& list) {
  std::vector<int> out;
  for (const auto& m : list) out.push_back(m.charId);
  return out;
}

class CharactersTest : public GameStateTest {};

TEST_F(CharactersTest, ANewEntryHasTheEditorDefaults) {
  CharacterModel m;
  EXPECT_EQ(m.charId, 0);
  EXPECT_EQ(m.name, "test name");
  EXPECT_EQ(m.price, "340");
  EXPECT_EQ(m.prefab, "");
  EXPECT_EQ(m.image, nullptr);
}

TEST_F(CharactersTest, LookupsTakeTheFirstEntryWithTheIdOfTheirList) {
  auto portrait = std::make_shared<Sprite>();
  auto other = std::make_shared<Sprite>();
  Characters& roster = engine.createObject("Roster").addComponent<Characters>();
  roster.players = {model(3, "Brawler", portrait), model(1, "Boxer"), model(3, "Duplicate", other)};
  roster.enemies = {model(1, "Thug", other)};
  EXPECT_EQ(roster.prefabForPlayerId(3), "Brawler");
  EXPECT_EQ(roster.imageForPlayerId(3), portrait);
  EXPECT_EQ(roster.prefabForPlayerId(1), "Boxer");
  EXPECT_EQ(roster.imageForPlayerId(1), nullptr);
  EXPECT_EQ(roster.prefabForEnemyId(1), "Thug");
  EXPECT_EQ(roster.imageForEnemyId(1), other);
  // Unknown ids, and ids of the other list, find nothing.
  EXPECT_EQ(roster.prefabForPlayerId(7), "");
  EXPECT_EQ(roster.imageForPlayerId(7), nullptr);
  EXPECT_EQ(roster.prefabForEnemyId(3), "");
  EXPECT_EQ(roster.imageForEnemyId(3), nullptr);
}

TEST_F(CharactersTest, StartHandsTheListsToTheManagerWhichKeepsThemAfterTheScene) {
  GameObject& object = engine.createObject("Roster");
  Characters& roster = object.addComponent<Characters>();
  roster.players = {model(1, "Boxer"), model(2, "Brawler")};
  roster.enemies = {model(1, "Thug"), model(4, "Boss")};
  EXPECT_TRUE(gsm().enemies.empty());
  frames(1);
  EXPECT_THAT(ids(gsm().players), ElementsAre(1, 2));
  EXPECT_THAT(ids(gsm().enemies), ElementsAre(1, 4));
  engine.destroy(object);
  frames(1);
  EXPECT_EQ(gsm().enemies[1].prefab, "Boss");
}

// --- The opponent-unlock rule ------------------------------------------------------------------

class UserInfoUnlockTest : public GameStateTest {};

TEST_F(UserInfoUnlockTest, UnlocksTheFirstLockedOpponentFromTheBeatenCountOn) {
  const struct {
    const char* what;
    std::vector<int> roster, unlocked, beaten;
    int unlocks;  // 0: nothing
  } cases[] = {
      {"the first victory", {1, 2, 3}, {1}, {1}, 2},
      {"a loss after it", {1, 2, 3}, {1, 2}, {1}, 3},
      {"a bought opponent is skipped", {1, 2, 3, 4}, {1, 2, 3}, {1, 2}, 4},
      {"a roster starting at another id", {5, 9, 7}, {5}, {5}, 9},
      {"an earlier locked one is not looked at", {1, 2, 3}, {2}, {2, 3}, 3},
      {"all unlocked", {1, 2, 3}, {1, 2, 3}, {1, 2}, 0},
      {"nothing beaten yet", {1, 2, 3}, {1}, {}, 0},
      {"more beaten than the roster holds", {1, 2}, {1}, {1, 2, 3}, 0},
      {"no roster", {}, {1}, {1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gsm().enemies.clear();
    for (int id : c.roster) gsm().enemies.push_back(model(id, ""));
    UserInfo user = UserInfo::fresh(now());
    user.enemyInfo = {};
    for (int id : c.unlocked) user.enemyInfo.add(id, Wux::PlayerInfo::fresh());
    user.lostEnemies = c.beaten;
    const UserInfo before = user;
    const size_t alerts = alert.records().size();

    user.checkNShowUnlockEnemyMsg(8);

    if (c.unlocks == 0) {
      EXPECT_EQ(user, before);
      EXPECT_EQ(alert.records().size(), alerts);
      continue;
    }
    EXPECT_EQ(user.enemyInfo.size(), before.enemyInfo.size() + 1);
    ASSERT_TRUE(user.enemyInfo.contains(c.unlocks));
    const Wux::PlayerInfo& record = *user.enemyInfo.find(c.unlocks);
    EXPECT_EQ(record.playerId, 8);  // the opponent just fought, not the unlocked one
    EXPECT_FALSE(record.isDead);
    EXPECT_EQ(record.deadTime, now().plusMinutes(-181));
    ASSERT_EQ(alert.records().size(), alerts + 1);
    const auto& shown = alert.records().back();
    EXPECT_EQ(shown.title, "Congratulations");
    EXPECT_EQ(shown.message, "A new opponent has been unlocked!");
    EXPECT_EQ(shown.okText, "OK");
    EXPECT_EQ(shown.cancelText, "");
    EXPECT_TRUE(pressAlertButton("OK"));
  }
}

TEST_F(UserInfoUnlockTest, TheManagerUnlocksForTheCurrentOpponentWithoutSaving) {
  gsm().enemies = {model(1, ""), model(2, ""), model(3, "")};
  gsm().updateEnemy(3);
  gsm().enemyLost(3);
  const std::string saved = store->getString(".testArKit");
  gsm().checkNShowEnemyUnlockMsg();
  ASSERT_TRUE(gsm().userInfo.enemyInfo.contains(2));
  EXPECT_EQ(gsm().userInfo.enemyInfo.find(2)->playerId, 3);
  EXPECT_FALSE(gsm().isEnemyLocked(2));
  EXPECT_EQ(store->getString(".testArKit"), saved);
  ASSERT_EQ(alert.records().size(), 1u);
  // The rule runs after every finished battle, lost ones too: the next one unlocks the next.
  pressAlertButton("OK");
  gsm().checkNShowEnemyUnlockMsg();
  EXPECT_FALSE(gsm().isEnemyLocked(3));
  EXPECT_EQ(alert.records().size(), 2u);
}

}  // namespace
}  // namespace qv::test
