// The player's bindings: rebinding, a conflict swapping the two actions, Reset, and the saved
// bindings over the setting and across a restart.
#include <gtest/gtest.h>

#include "game/combat/units/key_bindings.h"
#include "platform/kvstore.h"
#include "platform/services/memory_store.h"
#include "platform/settings.h"
#include "platform/singleton.h"

namespace {

using qv::Key;

class KeyBindingsTest : public testing::Test {
 protected:
  KeyBindingsTest() : store(qv::Singleton<qv::KvStore>::emplace<qv::MemoryStore>()) {}
  ~KeyBindingsTest() override { qv::resetAllSingletons(); }
  qv::KvStore& store;
};

TEST_F(KeyBindingsTest, RebindingTakesTheKeyAndAConflictSwapsTheTwoActions) {
  KeyBindings b;
  EXPECT_TRUE(b.rebindKey(KeyBindings::Punch, Key::V));
  EXPECT_EQ(b.punch, std::vector<Key>{Key::V});
  // X is the kick's: the kick takes punch's V in exchange.
  EXPECT_TRUE(b.rebindKey(KeyBindings::Punch, Key::X));
  EXPECT_EQ(b.punch, std::vector<Key>{Key::X});
  EXPECT_EQ(b.kick, std::vector<Key>{Key::V});
  EXPECT_FALSE(b.rebindKey(KeyBindings::Punch, Key::X)) << "already so";
  // Pad buttons the same way: east (1) is defend's.
  EXPECT_TRUE(b.rebindPad(KeyBindings::Jump, 1));
  EXPECT_EQ(b.padJump, std::vector<int>{1});
  EXPECT_EQ(b.padDefend, std::vector<int>{0});
  // A key of one of several keys of another action leaves that action its others.
  KeyBindings several = KeyBindings::parse("left=Left|A");
  several.rebindKey(KeyBindings::Jump, Key::A);
  EXPECT_EQ(several.left, (std::vector<Key>{Key::Left, Key::Space}));
  EXPECT_FALSE(b.rebindPad(KeyBindings::Jump, 20));
  EXPECT_FALSE(b.rebindKey(KeyBindings::Jump, Key::Unknown));
}

TEST_F(KeyBindingsTest, TheTextReadsBackAndTheHelpShowsTheBindingsInForce) {
  KeyBindings b;
  b.rebindKey(KeyBindings::Kick, Key::B);
  b.rebindPad(KeyBindings::Punch, 5);
  const KeyBindings again = KeyBindings::parse(b.toText());
  for (int a = 0; a < KeyBindings::ActionCount; ++a) {
    EXPECT_EQ(again.keys(KeyBindings::Action(a)), b.keys(KeyBindings::Action(a))) << a;
    EXPECT_EQ(again.pad(KeyBindings::Action(a)), b.pad(KeyBindings::Action(a))) << a;
  }
  const std::string help = b.helpText();
  EXPECT_NE(help.find("KICK B"), std::string::npos) << help;
  EXPECT_NE(help.find("PUNCH Z (RB)"), std::string::npos) << help;
}

TEST_F(KeyBindingsTest, SavedBindingsOverrideTheSettingSurviveARestartAndResetForgetsThem) {
  qv::Settings::global().set(std::string(KeyBindings::kSetting), "punch=J");
  EXPECT_EQ(KeyBindings::current().punch, std::vector<Key>{Key::J});
  KeyBindings mine = KeyBindings::current();
  mine.rebindKey(KeyBindings::Punch, Key::V);
  mine.save();
  static_cast<qv::MemoryStore&>(store).simulateKill();
  EXPECT_EQ(KeyBindings::current().punch, std::vector<Key>{Key::V});
  EXPECT_EQ(KeyBindings::current().kick, std::vector<Key>{Key::X});
  KeyBindings::resetSaved();
  static_cast<qv::MemoryStore&>(store).simulateKill();
  EXPECT_EQ(KeyBindings::current().punch, std::vector<Key>{Key::J}) << "back to the setting";
}

}  // namespace
