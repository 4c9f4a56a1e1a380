/*
 * Drives PrefstashSerialize::Save and Load against an in-memory store, checking both what they
 * return and what they leave behind. A saved map must come back equal; a value that cannot be read
 * moves to a second key with one warning; a readable map without the profile stays where it is.
 * The tests plant raw text through store(), call the code, then look at the store and the captured
 * log. Order matters for persistence: a change survives simulateKill only once flush has run.
 */
#include "game/state/prefstash_serialize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state/base64.h"
#include "game/state/nrbf_test_support.h"
#include "game/state/profile_codec.h"
#include "platform/services/memory_store.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using Wux::DateTimeKind;
using Wux::PlayerInfo;
using Wux::PrefstashSerialize;
using Wux::UserInfo;
using Wux::UserInfoMap;
using Wux::base64Encode;
using Wux::encodeProfile;

constexpr const char* kKey = ".testArKit";
constexpr const char* kWarning = "Unable to deserialize data for key, deleting: .testArKit";
constexpr int64_t kMay1Noon = 638'501'616'000'000'000;

// Starts from a fresh profile, which already holds entry 1 in both maps, so the adds give
// playerInfo keys 1 and 4 and enemyInfo keys 1 and 2. The list is unsorted and the times mix kinds
// and sub-second ticks, so a save that sorted or rounded would be noticed.
UserInfo sampleProfile() {
  UserInfo user = UserInfo::fresh({kMay1Noon, DateTimeKind::Local});
  PlayerInfo injured;
  injured.playerId = 4;
  injured.isDead = true;
  injured.deadTime = {kMay1Noon + 12'345'678, DateTimeKind::Local};
  user.playerInfo.add(4, injured);
  PlayerInfo unlocked;
  unlocked.playerId = 1;
  unlocked.deadTime = {kMay1Noon - 1, DateTimeKind::Utc};
  user.enemyInfo.add(2, unlocked);
  user.playerID = 4;
  user.enemyID = 2;
  user.lostEnemies = {3, 1, 2};
  return user;
}

class PrefstashSerializeTest : public EngineTest {
 protected:
  // The reference cast throws std::bad_cast if the engine runs on another kind of store, so a test
  // cannot go on with the wrong one.
  MemoryStore& store() { return dynamic_cast<MemoryStore&>(prefs()); }
  LogCapture logs;
};

TEST_F(PrefstashSerializeTest, SavedProfileLoadsBackUnchangedAndIsNotFlushed) {
  const UserInfo user = sampleProfile();
  PrefstashSerialize::Save(kKey, UserInfoMap{{232, user}});
  // The stored text is the save format itself: Base64 of the MS-NRBF map under key 232.
  EXPECT_EQ(store().getString(kKey), encodeProfile(user));
  // Save leaves the flush to its caller; until then the new value is an unflushed change.
  EXPECT_EQ(store().flushCount(), 0u);
  EXPECT_TRUE(store().hasUnflushedChanges());

  std::optional<UserInfoMap> loaded = PrefstashSerialize::Load<UserInfoMap>(kKey);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 1u);
  const UserInfo& back = loaded->at(232);
  EXPECT_EQ(back, user);  // maps in order, ids, list order, date-times with their kinds
  std::vector<int> keys;
  for (const auto& [id, info] : back.playerInfo) keys.push_back(id);
  EXPECT_EQ(keys, (std::vector<int>{1, 4}));
  EXPECT_EQ(logs.count(LogLevel::Warning), 0u);
}

TEST_F(PrefstashSerializeTest, AbsentKeyLoadsAsNoneQuietly) {
  EXPECT_FALSE(PrefstashSerialize::Load<UserInfoMap>(kKey));
  EXPECT_TRUE(logs.lines().empty());
  EXPECT_FALSE(store().hasKey(PrefstashSerialize::unreadableKey(kKey)));
}

TEST_F(PrefstashSerializeTest, UnreadableValueIsDeletedButKeptAside) {
  std::string save = encodeProfile(sampleProfile());
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"not Base64", "this is no save!"},
      {"Base64 of another graph", Wux::testing::base64Fixture("dict_int_int_capacity4.b64")},
      {"Base64 of a cut-off save", base64Encode(std::string_view(save).substr(0, 90))},
      {"empty text", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The capture gathers lines over the whole test, so it is emptied for each case to make the
    // exact count of one hold.
    logs.clear();
    // An unrelated entry, written before the load, shows whether the clean-up reaches beyond the
    // failing key.
    store().setInt("_loser", 42);
    store().setString(kKey, c.text);

    // To the caller a failed load looks like an absent key; the difference shows only in the log
    // and in the copy under the second key.
    EXPECT_FALSE(PrefstashSerialize::Load<UserInfoMap>(kKey));
    EXPECT_TRUE(logs.has(LogLevel::Warning, kWarning));
    EXPECT_EQ(logs.count(LogLevel::Warning), 1u);
    EXPECT_FALSE(store().hasKey(kKey));
    EXPECT_EQ(store().getString(".testArKit.unreadable"), c.text);
    EXPECT_EQ(store().getInt("_loser"), 42);  // nothing else of the store is touched

    // Gone now: the next load is an absent key.
    logs.clear();
    EXPECT_FALSE(PrefstashSerialize::Load<UserInfoMap>(kKey));
    EXPECT_EQ(logs.count(LogLevel::Warning), 0u);
  }
}

TEST_F(PrefstashSerializeTest, AGoodMapWithoutTheProfileLoadsAsAnEmptyMapAndStays) {
  // Key 7 instead of 232: the text decodes, so it must not be set aside. The caller gets an
  // optional that holds an empty map, unlike the empty optional for an absent key.
  const std::string save = Wux::testing::saveUnderKey(sampleProfile(), 7);
  store().setString(kKey, save);
  std::optional<UserInfoMap> loaded = PrefstashSerialize::Load<UserInfoMap>(kKey);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->empty());
  EXPECT_TRUE(logs.lines().empty());
  EXPECT_EQ(store().getString(kKey), save);
  EXPECT_FALSE(store().hasKey(PrefstashSerialize::unreadableKey(kKey)));
}

TEST_F(PrefstashSerializeTest, TheCopyAndTheDeletionReachStorageTogether) {
  store().setString(kKey, "garbage");
  store().flush();
  // This load moves the text in memory only, so the kill falls back to the flushed state, where
  // the old key still holds it.
  EXPECT_FALSE(PrefstashSerialize::Load<UserInfoMap>(kKey));
  // Killed before the next flush: the value is still where it was.
  store().simulateKill();
  EXPECT_EQ(store().getString(kKey), "garbage");
  // The second load repeats the move, and this time the flush makes both halves of it durable
  // before the kill.
  EXPECT_FALSE(PrefstashSerialize::Load<UserInfoMap>(kKey));
  store().flush();
  store().simulateKill();
  EXPECT_FALSE(store().hasKey(kKey));
  EXPECT_EQ(store().getString(".testArKit.unreadable"), "garbage");
}

TEST_F(PrefstashSerializeTest, AMapTheSaveCannotHoldLeavesTheStoredValueAlone) {
  store().setString(kKey, "previous");
  UserInfo user = sampleProfile();
  // Save takes none of these. The third map does contain 232, yet it is refused whole because of
  // key 7 rather than saved in part.
  for (const UserInfoMap& map : {UserInfoMap{}, UserInfoMap{{7, user}}, UserInfoMap{{232, user}, {7, user}}}) {
    logs.clear();
    PrefstashSerialize::Save(kKey, map);
    EXPECT_EQ(store().getString(kKey), "previous");
    EXPECT_EQ(logs.count(LogLevel::Error), 1u);
  }
}

}  // namespace
}  // namespace qv::test
