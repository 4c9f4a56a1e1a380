// The older settings panel: each switch's picture follows its switch every frame, whoever
// changed it, and a tap flips only its own switch.
#include "game/ui/older_settings.h"

#include <gmock/gmock.h>

#include "game/ui/older_flow_fixture.h"

namespace qv::test {
namespace {

class OlderSettingsTest : public OlderFlowTest {
 protected:
  std::string pictures() const { return spriteOf("Music") + "/" + spriteOf("Sound"); }
};

TEST_F(OlderSettingsTest, TheSwitchPicturesFollowTheSwitches) {
  gsm().music = 2;  // off from a previous run
  openMainScreen();
  ASSERT_TRUE(tap("Settings"));
  settle();
  EXPECT_EQ(pictures(), "off/on");

  ASSERT_TRUE(tap("Music"));
  frames(1);
  EXPECT_EQ(pictures(), "on/on");
  ASSERT_TRUE(tap("Sound"));
  frames(1);
  EXPECT_EQ(pictures(), "on/off");
  EXPECT_EQ(store->getInt("music", 0), 1);
  EXPECT_EQ(store->getInt("sound", 0), 2);

  // Changed elsewhere: the next frame shows it.
  gsm().toggleSound();
  frames(1);
  EXPECT_EQ(pictures(), "on/on");
  ASSERT_TRUE(tap("SettingUI/Close"));
  settle();
  EXPECT_FALSE(shown("SettingUI"));
}

}  // namespace
}  // namespace qv::test
