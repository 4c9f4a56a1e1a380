/*
 * Checks the in-memory profile types: what fresh records hold, how reviving moves an injury back
 * in time, and how lost opponents and map entries are kept. The time is passed in as an argument,
 * so the expected values are exact.
 */
#include "game/state/profile.h"

#include <gtest/gtest.h>

namespace Wux {
namespace {

const Wux::DateTime kNow{638'501'616'000'000'000, Wux::DateTimeKind::Local};

TEST(PlayerInfo, AFreshRecordIsOneMinutePastTheRevivalWindow) {
  PlayerInfo info = PlayerInfo::fresh(kNow);
  EXPECT_EQ(info.playerId, 0);
  EXPECT_FALSE(info.isDead);
  EXPECT_FALSE(info.isLocked);
  EXPECT_EQ(info.deadTime.kind, Wux::DateTimeKind::Local);
  // The revival moment is deadTime + 3 h: one minute before now.
  EXPECT_EQ(info.deadTime.plusMinutes(180), kNow.plusMinutes(-1));
}

TEST(UserInfo, ANewProfileOwnsFighterOneAndOpponentOne) {
  UserInfo user = UserInfo::fresh(kNow);
  EXPECT_EQ(user.playerID, 1);
  EXPECT_EQ(user.enemyID, 1);
  EXPECT_TRUE(user.lostEnemies.empty());
  // These stop the test on a wrong count, before the results of find are dereferenced.
  ASSERT_EQ(user.playerInfo.size(), 1u);
  ASSERT_EQ(user.enemyInfo.size(), 1u);
  EXPECT_EQ(*user.playerInfo.find(1), PlayerInfo::fresh(kNow));
  EXPECT_EQ(*user.enemyInfo.find(1), PlayerInfo::fresh(kNow));
  EXPECT_FALSE(user.playerInfo.find(1)->isDead);
}

TEST(UserInfo, RevivingMovesTheInjuryBackAndIgnoresUnknownFighters) {
  UserInfo user = UserInfo::fresh(kNow);
  // The pointer leads into the map itself, so the edits below change the profile and the effect of
  // revivePlayer shows through it.
  PlayerInfo* info = user.playerInfo.find(1);
  info->isDead = true;
  info->deadTime = kNow;
  Wux::DateTime later = kNow.plusMinutes(30);
  user.revivePlayer(1, later);
  EXPECT_FALSE(info->isDead);
  // Later is kNow plus 30 minutes, so the injury lands at kNow minus 151.
  EXPECT_EQ(info->deadTime, later.plusMinutes(-181));
  UserInfo before = user;
  // There is no entry 7, and reviving must not create one.
  user.revivePlayer(7, later);
  EXPECT_EQ(user, before);
}

TEST(UserInfo, EnemyLostCountsDifferentOpponentsOnly) {
  UserInfo user;
  user.enemyLost(3);
  user.enemyLost(1);
  user.enemyLost(3);
  EXPECT_EQ(user.lostEnemies, (std::vector<int>{3, 1}));
}

TEST(PlayerInfoMap, KeepsInsertionOrderAndReplacesInPlace) {
  PlayerInfoMap map;
  PlayerInfo a, b, c;
  a.playerId = 1;
  b.playerId = 2;
  c.playerId = 3;
  EXPECT_TRUE(map.add(5, a));
  EXPECT_TRUE(map.add(2, b));
  EXPECT_FALSE(map.add(5, c));
  // add refuses a key that is present, whereas set overwrites it in place or appends a new one: 5
  // stays first and 9 goes last.
  map.set(5, c);
  map.set(9, a);
  std::vector<int> keys;
  for (const auto& [key, info] : map) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<int>{5, 2, 9}));
  EXPECT_EQ(map.find(5)->playerId, 3);
  EXPECT_EQ(map.find(4), nullptr);
}

}  // namespace
}  // namespace Wux
