// Screens switched by name and the full-screen fade: which screen of a name shows, what an
// unknown name still does, the fade's end states and a newer fade replacing an older one.
#include <gtest/gtest.h>

#include "game/combat/level/ui_fader.h"
#include "game/combat/level/ui_manager.h"
#include "game/combat/units/input_manager.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

class Screens : public EngineTest {
 protected:
  Screens() {
    engine.build([&] {
      GameObject& root = engine.createObject("UI");
      root.addComponent<Canvas>();
      ui = &root.addComponent<UIManager>();
      GameObject& faderObject = engine.createObject("Fader", &root.transform());
      image = &faderObject.addComponent<Image>();
      image->color = Color(0, 0, 0, 0);
      image->setEnabled(false);
      fader = &faderObject.addComponent<UIFader>();
      fader->img = image;
      ui->UI_fader = fader;
      faderObject.setActive(false);
    });
  }
  GameObject& screen(const std::string& name) {
    GameObject& o = engine.createObject(name, &ui->transform());
    ui->UIMenus.push_back({name, &o});
    return o;
  }

  UIManager* ui = nullptr;
  UIFader* fader = nullptr;
  Image* image = nullptr;
  LogCapture logs;
};

TEST_F(Screens, TheLastScreenOfANameShowsAndClosingHidesEveryOneOfThatName) {
  GameObject& first = screen("Pause");
  GameObject& other = screen("Options");
  GameObject& second = screen("Pause");
  ui->ShowMenu("Pause");
  EXPECT_FALSE(first.activeSelf());
  EXPECT_TRUE(second.activeSelf());
  EXPECT_FALSE(other.activeSelf());

  first.setActive(true);
  other.setActive(true);
  ui->CloseMenu("Pause");
  EXPECT_FALSE(first.activeSelf());
  EXPECT_FALSE(second.activeSelf());
  EXPECT_TRUE(other.activeSelf());

  ui->ShowMenu("Options", false);  // keeps what is shown
  second.setActive(true);
  ui->ShowMenu("Options", false);
  EXPECT_TRUE(second.activeSelf());
}

TEST_F(Screens, AnUnknownNameStillHidesAllAndFadesIn) {
  GameObject& shown = screen("Game");
  ui->ShowMenu("Nowhere", true);
  EXPECT_FALSE(shown.activeSelf());
  EXPECT_TRUE(logs.has(LogLevel::Debug, "no menu found with name: Nowhere"));
  EXPECT_TRUE(fader->gameObject().activeSelf());
  frames(30);  // 0.5 s: past the 0.3 s delay, mid-fade
  EXPECT_TRUE(image->enabled());
  EXPECT_GT(image->color.a, 0.5f);
  EXPECT_LT(image->color.a, 1.0f);
}

TEST_F(Screens, AScreenWithoutItsObjectIsReportedByNameAndTheOthersStillHide) {
  GameObject& shown = screen("Game");
  ui->UIMenus.push_back({"Lost", {}});
  ui->DisableAllScreens();
  EXPECT_TRUE(logs.has(LogLevel::Debug, "Null ref found in UI with name: Lost"));
  EXPECT_FALSE(shown.activeSelf());
}

TEST_F(Screens, TheInputManagerShowsTheTouchControlsThroughTheScreenManager) {
  GameObject& controls = screen(InputManager::kTouchScreenControls);
  controls.setActive(false);
  engine.build([&] { engine.createObject("Input").addComponent<InputManager>(); });
  frames(1);
  EXPECT_TRUE(controls.activeSelf());
}

TEST_F(Screens, FadesEndCoveredOrClearAndANewerFadeWins) {
  fader->gameObject().setActive(true);
  struct Case {
    UIFader::FADE dir;
    float alpha;
    bool enabled;
  };
  for (const Case c : {Case{UIFader::FADE::FadeOut, 1, true}, Case{UIFader::FADE::FadeIn, 0, false}}) {
    fader->Fade(c.dir, 0.5f, 0.25f);
    frames(10);  // inside the delay nothing changes yet
    EXPECT_EQ(image->enabled(), !c.enabled);
    frames(60);
    EXPECT_FLOAT_EQ(image->color.a, c.alpha);
    EXPECT_EQ(image->enabled(), c.enabled);
  }

  // A long fade-in, then a short fade-out that ends first: the fade-out is what stays.
  fader->Fade(UIFader::FADE::FadeIn, 1.0f, 0.3f);
  frames(6);
  fader->Fade(UIFader::FADE::FadeOut, 0.5f, 0.5f);
  frames(120);
  EXPECT_FLOAT_EQ(image->color.a, 1);
  EXPECT_TRUE(image->enabled());
}

TEST_F(Screens, AFadeWithoutAnImageOrDurationDoesNotStall) {
  fader->gameObject().setActive(true);
  fader->Fade(UIFader::FADE::FadeOut, 0, 0);
  EXPECT_FLOAT_EQ(image->color.a, 1);
  fader->img.reset();
  fader->Fade(UIFader::FADE::FadeIn, 1, 0);
  frames(90);
  EXPECT_FLOAT_EQ(image->color.a, 1);
}

}  // namespace
}  // namespace qv::test
