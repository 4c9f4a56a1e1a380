// The input manager's keyboard, joypad and touch steps, the on-screen stick and buttons, the
// desktop bridge that works them from the keyboard, and the phone's touch-only profile.
#include "game/combat/units/input_manager.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "content/templates/touch_screen_controls.h"
#include "game/combat/combat_test_support.h"
#include "game/combat/units/desktop_touch_bridge.h"
#include "game/combat/units/input_profile.h"
#include "game/combat/units/key_bindings.h"
#include "game/combat/units/screen_menus.h"
#include "game/combat/units/ui_button.h"
#include "game/combat/units/ui_joystick.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "platform/ui_system.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;

/// Records both input events, each movement with the frame it was raised in.
class InputRecorder {
 public:
  struct Move {
    std::int64_t frame;
    Vec2 dir;
  };
  explicit InputRecorder(Engine& engine) {
    InputManager::onInputEvent.add([this, &engine](Vec2 d) { moves.push_back({engine.time().frameCount(), d}); });
    InputManager::onCombatInputEvent.add([this](INPUTACTION a) { actions.push_back(a); });
  }
  std::vector<Vec2> movesOf(std::int64_t frame) const {
    std::vector<Vec2> out;
    for (const Move& m : moves)
      if (m.frame == frame) out.push_back(m.dir);
    return out;
  }
  std::vector<Move> moves;
  std::vector<INPUTACTION> actions;
};

MATCHER_P2(VecNear, x, y, "") { return std::abs(arg.x - x) < 1e-4f && std::abs(arg.y - y) < 1e-4f; }

class UnitsInput : public EngineTest {
 protected:
  UnitsInput() : recorder(engine) { engine.addSystem(feeder, SystemPriority::Script); }

  /// An input manager whose scene has started (which forces touch on, keyboard and pad off).
  InputManager& startedManager() {
    auto& m = engine.createObject("Input").addComponent<InputManager>();
    frames(1);
    recorder.moves.clear();
    recorder.actions.clear();
    return m;
  }

  InputFeeder feeder;
  InputRecorder recorder;
};

TEST_F(UnitsInput, SceneStartLeavesTouchAsTheOnlySource) {
  auto& m = engine.createObject("Input").addComponent<InputManager>();
  m.UseKeyboardInput = m.UseJoypadInput = true;
  frames(1);
  EXPECT_FALSE(m.UseKeyboardInput);
  EXPECT_FALSE(m.UseJoypadInput);
  EXPECT_TRUE(m.UseTouchScreenInput);
  // Even without any input the movement event goes out every frame.
  EXPECT_THAT(recorder.movesOf(1), ElementsAre(VecNear(0, 0)));
}

TEST_F(UnitsInput, KeyboardRaisesRawThenNormalisedAndOppositeKeysGiveRightAndDown) {
  struct Case {
    const char* what;
    std::vector<Key> held;
    Vec2 raw;
  };
  const Case cases[] = {
      {"right wins over left, down over up", {Key::Left, Key::Right, Key::Up, Key::Down}, {1, -1}},
      {"left alone", {Key::Left}, {-1, 0}},
      {"up and left", {Key::Up, Key::Left}, {-1, 1}},
      {"nothing held", {}, {0, 0}},
  };
  InputManager& m = startedManager();
  m.UseKeyboardInput = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    feeder.feed = [&](Input& in, std::int64_t) {
      in.releaseAll();
      for (Key k : c.held) in.setKey(k, true);
    };
    frames(1);
    const float l = c.raw.length();
    const Vec2 unit = l > 0 ? c.raw * (1.0f / l) : Vec2{};
    EXPECT_THAT(recorder.movesOf(engine.time().frameCount()), ElementsAre(VecNear(c.raw.x, c.raw.y), VecNear(unit.x, unit.y)));
  }
}

TEST_F(UnitsInput, KeyboardActionsGoOutOnThePressAndDefenceWhileHeld) {
  InputManager& m = startedManager();
  m.UseKeyboardInput = true;
  feeder.feed = [](Input& in, std::int64_t frame) {
    in.setKey(Key::Space, frame >= 3);  // held from frame 3 on
    in.setKey(Key::Z, frame == 3);
    in.setKey(Key::C, frame >= 3 && frame < 5);
  };
  std::vector<bool> defence;
  for (int i = 0; i < 4; ++i) {
    frames(1);
    defence.push_back(InputManager::isDefendKeyDown());
  }
  // Once each, in the step's order: punch, kick, jump.
  EXPECT_THAT(recorder.actions, ElementsAre(INPUTACTION::PUNCH, INPUTACTION::JUMP));
  EXPECT_THAT(defence, ElementsAre(false, true, true, false));
}

TEST_F(UnitsInput, JoypadJumpsEveryFrameWhileHeldAndPunchesOncePerPress) {
  InputManager& m = startedManager();
  m.UseJoypadInput = true;
  feeder.feed = [](Input& in, std::int64_t) {
    in.setJoystickButton(0, true);
    in.setJoystickButton(2, true);
    in.setAxis(kAxisJoypadLeftRight, 0.05f);  // no dead zone: a small deflection is a full one
  };
  frames(3);
  EXPECT_THAT(recorder.actions, ElementsAre(INPUTACTION::PUNCH, INPUTACTION::JUMP, INPUTACTION::JUMP, INPUTACTION::JUMP));
  EXPECT_THAT(recorder.movesOf(engine.time().frameCount()), ElementsAre(VecNear(1, 0), VecNear(1, 0)));
}

/// A screen manager that records what it is asked to show and close.
class RecordingMenus : public Component, public ScreenMenus {
 public:
  std::vector<std::string> calls;
  void ShowMenu(const std::string& name, bool disableAll) override {
    calls.push_back("show " + name + (disableAll ? " alone" : ""));
  }
  void CloseMenu(const std::string& name) override { calls.push_back("close " + name); }
};

TEST_F(UnitsInput, TouchScreenIsShownOnceBesideOtherScreensAndClosedWhenTouchGoesOff) {
  auto& menus = engine.createObject("UI").addComponent<RecordingMenus>();
  InputManager& m = startedManager();
  frames(2);
  m.UseTouchScreenInput = false;
  frames(2);
  EXPECT_THAT(menus.calls, ElementsAre("show TouchScreenControls", "close TouchScreenControls"));
  EXPECT_FALSE(m.TouchScreenActive);
}

/// The real touch-control screen, worked by pointers through the UI system.
class UnitsTouch : public UnitsInput {
 protected:
  UnitsTouch() : ui(engine) {
    engine.addSystem(ui, SystemPriority::UI);
    ui.setScreenSize(1280, 720);
    manager = &startedManager();
    screen = &content::buildTouchScreenControls(engine);
    stick = screen->getComponentInChildren<UIJoystick>();
  }
  Vec2 centreOf(std::string_view name) {
    return screen->transform().find(name)->gameObject().getComponent<RectTransform>()->screenRect().center();
  }

  UiSystem ui;
  GameObject* screen = nullptr;
  InputManager* manager = nullptr;
  UIJoystick* stick = nullptr;
};

TEST_F(UnitsTouch, StickGivesDirectionOnlyAndSendsZeroFromReleaseUntilTheKnobIsHome) {
  const Vec2 centre = centreOf("Joystick");
  ui.pointerDown(1, centre + Vec2{20, 0});  // half-way out: still a full push to the right
  frames(1);
  EXPECT_THAT(recorder.movesOf(engine.time().frameCount()), ElementsAre(VecNear(1, 0)));
  ui.pointerMove(1, centre + Vec2{0, 300});  // far beyond the radius: the knob stops at it
  frames(1);
  EXPECT_THAT(recorder.movesOf(engine.time().frameCount()), ElementsAre(VecNear(0, 1)));
  EXPECT_NEAR(stick->knobOffset().length(), stick->radius, 1e-3f);
  EXPECT_THAT(stick->Coordinates(), VecNear(0, 1));

  ui.pointerUp(1, centre + Vec2{0, 300});
  recorder.moves.clear();
  int returning = 0;
  float lastOffset = stick->knobOffset().length();
  while (stick->returnToStartPos && returning < 3000) {
    frames(1);
    ++returning;
    EXPECT_LE(stick->knobOffset().length(), lastOffset);
    lastOffset = stick->knobOffset().length();
  }
  ASSERT_FALSE(stick->returnToStartPos) << "the knob never got home";
  EXPECT_GT(returning, 10);  // it glides rather than jumps back
  frames(5);                 // home: the touch step goes on sending the stored zero
  ASSERT_EQ(recorder.moves.size(), static_cast<size_t>(returning + 5));
  for (const auto& m : recorder.moves) EXPECT_THAT(m.dir, VecNear(0, 0)) << "frame " << m.frame;
}

TEST_F(UnitsTouch, DefendButtonHoldsDefenceUntilReleasedOrHidden) {
  const Vec2 defend = centreOf("DefendButton");
  ui.pointerDown(2, defend);
  std::vector<bool> held;
  for (int i = 0; i < 3; ++i) {
    frames(1);
    held.push_back(InputManager::defendKeyDown);
  }
  ui.pointerUp(2, defend);
  frames(1);
  held.push_back(InputManager::defendKeyDown);
  EXPECT_THAT(held, ElementsAre(true, true, true, false));
  // Its actions reach the listeners even though no player component acts on them.
  EXPECT_THAT(recorder.actions, ElementsAre(INPUTACTION::DEFEND, INPUTACTION::NONE));

  // Hidden under the finger, the screen gets no release: the button lets go itself.
  ui.pointerDown(2, defend);
  frames(1);
  ASSERT_TRUE(InputManager::defendKeyDown);
  screen->setActive(false);
  frames(1);
  EXPECT_FALSE(InputManager::defendKeyDown);
}

TEST_F(UnitsTouch, BridgeWorksTheControlsFromTheKeyboardAsAFingerWould) {
  Settings::global().set(std::string(KeyBindings::kSetting), "punch=Z|J left=Left|A");
  auto& bridge = content::buildTouchScreenControls(engine);  // a second screen reads the setting
  screen->setActive(false);
  screen = &bridge;
  stick = screen->getComponentInChildren<UIJoystick>();
  frames(1);
  recorder.actions.clear();

  feeder.feed = [](Input& in, std::int64_t frame) {
    in.setKey(Key::A, frame >= 3 && frame < 6);  // a bound alternative to the left arrow
    in.setKey(Key::J, frame == 3 || frame == 4);
    in.setKey(Key::C, frame == 4);
  };
  std::vector<bool> defence;
  std::vector<float> dirX;
  for (int i = 0; i < 6; ++i) {
    frames(1);
    defence.push_back(InputManager::defendKeyDown);
    dirX.push_back(manager->dir.x);
  }
  EXPECT_THAT(recorder.actions,
              ElementsAre(INPUTACTION::PUNCH, INPUTACTION::DEFEND, INPUTACTION::NONE, INPUTACTION::NONE));
  EXPECT_THAT(dirX, ElementsAre(-1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_THAT(defence, ElementsAre(false, true, false, false, false, false));
  EXPECT_TRUE(stick->returnToStartPos);  // let go: the knob glides home
}

TEST_F(UnitsTouch, BridgeTakesNoKeysWhileTheGameIsPaused) {
  auto& bridge = content::buildTouchScreenControls(engine);
  screen->setActive(false);
  screen = &bridge;
  frames(1);
  recorder.actions.clear();

  feeder.feed = [](Input& in, std::int64_t) { in.setKey(Key::Z, true); };
  engine.time().setTimeScale(0);
  frames(3);
  EXPECT_TRUE(recorder.actions.empty()) << "a punch held while paused is no blow";
  EXPECT_FALSE(InputManager::defendKeyDown);
  engine.time().setTimeScale(1);
  frames(1);
  EXPECT_THAT(recorder.actions, ElementsAre(INPUTACTION::PUNCH)) << "still held on resuming: a press then";

  // Paused with the key down: the finger lets go.
  engine.time().setTimeScale(0);
  frames(1);
  EXPECT_THAT(recorder.actions, ElementsAre(INPUTACTION::PUNCH, INPUTACTION::NONE));
  feeder.feed = nullptr;
}

TEST_F(UnitsTouch, ThePhoneProfileTakesTouchAloneOnControlsSizedForAThumb) {
  Settings::global().set(std::string(InputProfileSetting::kSetting), "phone");
  GameObject& phone = content::buildTouchScreenControls(engine);
  screen->setActive(false);
  screen = &phone;
  EXPECT_EQ(phone.getComponent<DesktopTouchBridge>(), nullptr);
  frames(1);
  recorder.actions.clear();

  // Keys and pad buttons reach nothing.
  feeder.feed = [](Input& in, std::int64_t) {
    in.setKey(Key::Z, true);
    in.setKey(Key::Left, true);
    in.setKey(Key::C, true);
    in.setJoystickButton(2, true);
    in.setAxis(kAxisJoypadLeftRight, 1);
  };
  frames(3);
  EXPECT_TRUE(recorder.actions.empty());
  EXPECT_THAT(manager->dir, VecNear(0, 0));
  EXPECT_FALSE(InputManager::defendKeyDown);
  feeder.feed = nullptr;

  // Each control is on the screen, at least a thumb's width, apart from the others, and the
  // one a finger at its centre lands on.
  const std::vector<std::string> names = {"Joystick", "PunchButton", "KickButton", "JumpButton", "DefendButton"};
  std::vector<Rect> rects;
  for (const std::string& name : names) {
    GameObject& control = screen->transform().find(name)->gameObject();
    const Rect r = control.getComponent<RectTransform>()->screenRect();
    EXPECT_GE(r.x, 0) << name;
    EXPECT_GE(r.y, 0) << name;
    EXPECT_LE(r.x + r.width, 1280) << name;
    EXPECT_LE(r.y + r.height, 720) << name;
    EXPECT_GE(r.width, 150) << name;
    EXPECT_EQ(ui.raycast(r.center()), &control) << name;
    rects.push_back(r);
  }
  for (size_t a = 0; a < rects.size(); ++a)
    for (size_t b = a + 1; b < rects.size(); ++b) {
      const Rect& p = rects[a];
      const Rect& q = rects[b];
      const bool apart = p.x + p.width + 20 <= q.x || q.x + q.width + 20 <= p.x || p.y + p.height + 20 <= q.y ||
                         q.y + q.height + 20 <= p.y;
      EXPECT_TRUE(apart) << names[a] << " and " << names[b] << " are closer than a thumb can tell apart";
    }

  // A finger works them.
  const Vec2 punch = centreOf("PunchButton");
  ui.pointerDown(3, punch);
  frames(1);
  ui.pointerUp(3, punch);
  const Vec2 stickCentre = centreOf("Joystick");
  ui.pointerDown(4, stickCentre + Vec2{-60, 0});
  frames(1);
  EXPECT_THAT(recorder.actions, ElementsAre(INPUTACTION::PUNCH, INPUTACTION::NONE));
  EXPECT_THAT(manager->dir, VecNear(-1, 0));
}

TEST(UnitsInputProfile, ReadsDesktopOrPhoneAndWarnsOfAnythingElse) {
  LogCapture logs;
  EXPECT_EQ(InputProfileSetting::parse("phone"), InputProfile::Phone);
  EXPECT_EQ(InputProfileSetting::parse("desktop"), InputProfile::Desktop);
  EXPECT_EQ(logs.count(LogLevel::Warning), 0u);
  EXPECT_EQ(InputProfileSetting::parse("Phone"), InputProfile::Desktop);
  ASSERT_EQ(logs.count(LogLevel::Warning), 1u);
}

TEST(UnitsKeyBindings, ReadsPairsOverTheDefaultsAndWarnsOfWhatItCannotRead) {
  LogCapture logs;
  const KeyBindings b = KeyBindings::parse("left=A|Left, jump=Enter pad.kick=7 kick=Nope fly=F pad.jump=99 up");
  EXPECT_THAT(b.left, ElementsAre(Key::A, Key::Left));
  EXPECT_THAT(b.jump, ElementsAre(Key::Return));
  EXPECT_THAT(b.padKick, ElementsAre(7));
  EXPECT_THAT(b.kick, ElementsAre(Key::X));     // unreadable: the default stays
  EXPECT_THAT(b.padJump, ElementsAre(0));
  EXPECT_THAT(b.punch, ElementsAre(Key::Z));    // not mentioned
  EXPECT_EQ(logs.count(LogLevel::Warning), 4u);  // Nope, fly, 99, and "up" without '='
}

}  // namespace
}  // namespace qv::test
