// The top bar's warning line and the slider label.
#include "game/battle/top_bar_script.h"

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using Wux::SliderScript;

class TopBar : public EngineTest {};

TEST_F(TopBar, WarnsAboutTheEnemyInterfaceWhenTheSceneStarts) {
  LogCapture log;
  engine.createObject("TopBar").addComponent<Wux::TopBarScript>();
  frames(2);
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.has(LogLevel::Warning, "The enemy character must have a ICharacter Interface"));
}

TEST_F(TopBar, SliderValueIsWrittenInItsShortestForm) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {{0.5f, "0.5"}, {1, "1"}, {0, "0"}, {0.1f, "0.1"}, {0.3333333f, "0.3333333"}, {75, "75"}};
  for (const Case& c : cases) EXPECT_EQ(SliderScript::valueText(c.value), c.text) << c.value;
}

TEST_F(TopBar, SliderLabelFollowsTheSliderEveryFrame) {
  auto& label = engine.createObject("Label").addComponent<Text>();
  auto& slider = engine.createObject("Slider").addComponent<Slider>();
  slider.setValue(0.25f);
  auto& script = engine.createObject("Script").addComponent<SliderScript>();
  script.lbl = &label;
  script.progressBar = &slider;
  frames(1);
  EXPECT_EQ(label.text, "0.25");
  slider.setValue(0.75f);
  frames(1);
  EXPECT_EQ(label.text, "0.75");
}

TEST_F(TopBar, SliderLabelWithAMissingReferenceIsLeftAlone) {
  auto& label = engine.createObject("Label").addComponent<Text>();
  label.text = "HP";
  auto& slider = engine.createObject("Slider").addComponent<Slider>();
  slider.setValue(0.5f);
  auto& noSlider = engine.createObject("A").addComponent<SliderScript>();
  noSlider.lbl = &label;
  auto& noLabel = engine.createObject("B").addComponent<SliderScript>();
  noLabel.progressBar = &slider;
  frames(2);
  EXPECT_EQ(label.text, "HP");
}

}  // namespace
}  // namespace qv::test
