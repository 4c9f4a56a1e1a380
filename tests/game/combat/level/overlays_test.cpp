// The optional overlays of a fight scene: the game-over screen's one restart, the help panel
// that slides away or goes at once with touch input, the frame counter, and the character
// selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/combat/level/char_selection.h"
#include "game/combat/level/fps_counter.h"
#include "game/combat/level/game_over_scrn.h"
#include "game/combat/level/ui_char_selection_portrait.h"
#include "game/combat/level/ui_fader.h"
#include "game/combat/level/ui_help_text.h"
#include "game/combat/level/ui_manager.h"
#include "game/combat/units/game_settings.h"
#include "game/combat/units/input_manager.h"
#include "level_test_support.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

/// Presses a key for exactly one frame, at the frame's start as the platform would.
class KeyTap : public EngineSystem {
 public:
  void tap(Key k) { pending_ = k; }
  void beginFrame(Engine& engine) override {
    Input& input = Input::of(engine);
    if (down_ != Key::Unknown) input.setKey(down_, false);
    down_ = pending_;
    pending_ = Key::Unknown;
    if (down_ != Key::Unknown) input.setKey(down_, true);
  }

 private:
  Key pending_ = Key::Unknown;
  Key down_ = Key::Unknown;
};

class Overlays : public LevelTest {
 protected:
  ~Overlays() override { engine.removeSystem(keys); }
  Overlays() {
    engine.addSystem(keys, SystemPriority::Script);
    for (const char* scene : {"Arena", "Game"})
      engine.registerScene(scene, [this, scene](Engine&) { loads.push_back(scene); });
    engine.loadScene("Arena");
    frames(1);
    loads.clear();
  }
  UIFader& fader() {
    return engine.build([&]() -> UIFader& {
      GameObject& o = engine.createObject("Fader");
      auto& f = o.addComponent<UIFader>();
      f.img = &o.addComponent<Image>();
      return f;
    });
  }
  std::vector<std::string> loads;
  LogCapture logs;
  KeyTap keys;
};

TEST_F(Overlays, GameOverRestartsOnceBehindAFadeOnPunchKickOrReturn) {
  makeAudioPlayer({"ButtonStart"});
  UIFader& f = fader();
  auto& over = engine.build([&]() -> GameOverScrn& {
    GameObject& o = engine.createObject("GameOver");
    auto& screen = o.addComponent<GameOverScrn>();
    screen.fader = &f;
    screen.text = &engine.createObject("Hint", &o.transform()).addComponent<Text>();
    screen.ColorTransition.keys = {{0, Color::black()}, {1, Color::white()}};
    return screen;
  });
  frames(1);
  InputManager::CombatInputEvent(INPUTACTION::JUMP);
  EXPECT_FALSE(over.restartInProgress);
  keys.tap(Key::Return);
  frames(1);
  EXPECT_TRUE(over.restartInProgress);
  InputManager::CombatInputEvent(INPUTACTION::PUNCH);  // a restart is under way already
  InputManager::CombatInputEvent(INPUTACTION::KICK);
  EXPECT_EQ(recorder.count(AudioEventKind::OneShot, "ButtonStart"), 1u);
  frames(56);
  EXPECT_TRUE(loads.empty());
  EXPECT_GT(f.img->color.a, 0.85f);  // all but faded out before the reload
  frames(5);
  EXPECT_EQ(loads, std::vector<std::string>{"Arena"});  // the scene's objects are gone now
}

TEST_F(Overlays, TheGameOverTextPingPongsThroughItsGradient) {
  EXPECT_FLOAT_EQ(pingPong(0.25f, 1), 0.25f);
  EXPECT_FLOAT_EQ(pingPong(1.25f, 1), 0.75f);
  EXPECT_FLOAT_EQ(pingPong(2.5f, 1), 0.5f);
  ColorGradient g;
  EXPECT_EQ(g.evaluate(0.3f), Color::white());
  g.keys = {{0, Color(0, 0, 0, 1)}, {1, Color(1, 0.5f, 0, 1)}};
  EXPECT_FLOAT_EQ(g.evaluate(0.5f).r, 0.5f);
  EXPECT_FLOAT_EQ(g.evaluate(0.5f).g, 0.25f);
  EXPECT_EQ(g.evaluate(2), Color(1, 0.5f, 0, 1));
}

class HelpPanel : public Overlays {
 protected:
  /// The input manager has started (and so switched touch on) before the panel comes.
  UIHelpText& help(bool touch) {
    engine.build([&] { engine.createObject("Input").addComponent<InputManager>(); });
    frames(1);
    engine.findObjectOfType<InputManager>()->UseTouchScreenInput = touch;
    return engine.build([&]() -> UIHelpText& {
      GameObject& canvas = engine.createObject("Canvas");
      canvas.addComponent<Canvas>();
      canvas.addComponent<RectTransform>().stretch();
      GameObject& o = engine.createObject("Help", &canvas.transform());
      o.addComponent<RectTransform>().place({0.5f, 1}, {400, 120}, {0, -80});
      return o.addComponent<UIHelpText>();
    });
  }
};

TEST_F(HelpPanel, SlidesUpByItsHeightAfterItsTimeThenGoes) {
  UIHelpText& h = help(false);
  GameObject* panel = &h.gameObject();
  auto* rect = panel->getComponent<RectTransform>();
  frames(60 * 7);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, -80);
  frames(60);
  EXPECT_NEAR(rect->anchoredPosition.y, -80 + 120 * 0.5f, 3.0f);  // half way along the smooth step
  frames(30);
  EXPECT_GT(rect->anchoredPosition.y, -80 + 120 * 0.8f);  // eases in towards the end
  frames(32);
  EXPECT_EQ(engine.find("Help"), nullptr);
}

TEST_F(HelpPanel, GoesAtOnceWhileTheTouchControlsAreInUse) {
  help(true);
  frames(2);
  EXPECT_EQ(engine.find("Help"), nullptr);
}

TEST_F(Overlays, TheFrameCounterShowsOnlyWhenTheSettingsAskAndCountsRealFrames) {
  auto make = [&]() -> FPSCounter& {
    return engine.build([&]() -> FPSCounter& {
      GameObject& o = engine.createObject("FPS");
      auto& c = o.addComponent<FPSCounter>();
      c.text = &o.addComponent<Text>();
      c.text->setEnabled(false);
      return c;
    });
  };
  make();
  frames(1);
  EXPECT_EQ(engine.find("FPS"), nullptr);

  auto settings = std::make_shared<GameSettings>();
  settings->showFPSCounter = true;
  engine.resources().add(std::string(GameSettings::kResourceName), settings);
  engine.time().setTimeScale(0.25);  // slow motion does not change the real rate
  FPSCounter& counter = make();
  frames(40);
  EXPECT_TRUE(counter.text->enabled());
  EXPECT_EQ(counter.FramesPerSec, 60);
  EXPECT_EQ(counter.text->text, "FPS:60");
}

class CharacterSelection : public Overlays {
 protected:
  CharSelection& screen() {
    return engine.build([&]() -> CharSelection& {
      GameObject& root = engine.createObject("CharSelection");
      root.addComponent<Canvas>();
      auto& s = root.addComponent<CharSelection>();
      s.ContinueButton = &engine.createObject("Continue", &root.transform());
      s.ContinueButtonSFXOnClick = "Continue";
      s.onFighterChosen = [this](const std::string& prefab, const std::string& portrait) {
        chosen.push_back(prefab + "|" + portrait);
      };
      for (int i = 1; i <= 3; ++i) {
        GameObject& o = engine.createObject("Portrait" + std::to_string(i), &root.transform());
        auto& p = o.addComponent<UICharSelectionPortrait>();
        p.PlayerPrefab = "Fighter" + std::to_string(i);
        p.HUDPortrait = "portrait-fighter-" + std::to_string(i);
        p.PlaySFXOnClick = "Click";
        p.Border = &o.addComponent<Image>();
      }
      return s;
    });
  }
  std::vector<UICharSelectionPortrait*> portraits(CharSelection& s) {
    return s.gameObject().getComponentsInChildren<UICharSelectionPortrait>();
  }
  std::vector<std::string> chosen;
};

TEST_F(CharacterSelection, AClickChoosesOneHighlightsItAndShowsContinue) {
  makeAudioPlayer({"Click"});
  CharSelection& s = screen();
  frames(1);
  auto p = portraits(s);
  EXPECT_FALSE(s.ContinueButton->activeSelf());
  PointerEvent e;
  p[1]->onPointerEnter(e);
  EXPECT_EQ(p[1]->Border->color, p[1]->BorderColorOver);
  p[1]->onPointerClick(e);
  p[1]->onPointerExit(e);  // a chosen portrait keeps its highlight
  EXPECT_EQ(p[1]->Border->color, p[1]->BorderColorHighlight);
  p[2]->OnClick();
  EXPECT_FALSE(p[1]->Selected);
  EXPECT_EQ(p[1]->Border->color, p[1]->BorderColorDefault);
  EXPECT_TRUE(p[2]->Selected);
  EXPECT_EQ(chosen, (std::vector<std::string>{"Fighter2|portrait-fighter-2", "Fighter3|portrait-fighter-3"}));
  EXPECT_TRUE(s.ContinueButton->activeSelf());
  EXPECT_EQ(recorder.count(AudioEventKind::OneShot, "Click"), 2u);
}

TEST_F(CharacterSelection, TheStickMovesOnePortraitPerPush) {
  CharSelection& s = screen();
  frames(1);
  auto p = portraits(s);
  InputManager::InputEvent({1, 0});  // none chosen yet: the first
  EXPECT_EQ(s.selected(), p[0]);
  InputManager::InputEvent({1, 0});  // still the same push
  InputManager::InputEvent({0.5f, 0});
  EXPECT_EQ(s.selected(), p[0]);
  InputManager::InputEvent({0, 0});
  InputManager::InputEvent({1, 0});
  EXPECT_EQ(s.selected(), p[1]);
  InputManager::InputEvent({0, 0});
  InputManager::InputEvent({-1, 0});
  EXPECT_EQ(s.selected(), p[0]);
  InputManager::InputEvent({0, 0});
  InputManager::InputEvent({-1, 0});  // the first is the end
  EXPECT_EQ(s.selected(), p[0]);
}

TEST_F(CharacterSelection, ContinueFadesOutAndLoadsTheLevelHalfASecondLater) {
  makeAudioPlayer({"Continue"});
  UIFader& f = fader();
  engine.build([&] { engine.createObject("UI").addComponent<UIManager>().UI_fader = &f; });
  CharSelection& s = screen();
  frames(1);
  keys.tap(Key::Return);  // nothing chosen: Return does nothing yet
  frames(2);
  EXPECT_EQ(recorder.count(AudioEventKind::OneShot, "Continue"), 0u);
  portraits(s)[0]->OnClick();
  keys.tap(Key::Return);
  frames(1);
  EXPECT_EQ(recorder.count(AudioEventKind::OneShot, "Continue"), 1u);
  frames(27);
  EXPECT_TRUE(loads.empty());
  EXPECT_GT(f.img->color.a, 0.85f);
  frames(3);
  EXPECT_EQ(loads, std::vector<std::string>{"Game"});
}

TEST_F(CharacterSelection, WithoutALevelNameContinueSaysSo) {
  engine.build([&] { engine.createObject("UI").addComponent<UIManager>(); });
  CharSelection& s = screen();
  s.loadLevelOnExit.clear();
  frames(1);
  s.OnContinue();
  frames(60);
  EXPECT_TRUE(loads.empty());
  EXPECT_TRUE(logs.has(LogLevel::Debug, "please define a level to load on character selection screen exit"));
}

}  // namespace
}  // namespace qv::test
