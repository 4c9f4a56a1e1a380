// resetAllSingletons() takes every kind of process-wide state the game keeps back to what a
// fresh process has, so that each test starts from one.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/combat/audio/audio_player.h"
#include "game/combat/audio/global_audio_player.h"
#include "game/combat/audio/sound_switch.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/input_manager.h"
#include "game/services/facebook_handler.h"
#include "game/services/notification_handler.h"
#include "game/services/photo_capture.h"
#include "game/state/game_state_manager.h"
#include "platform/headless/ads_headless.h"
#include "platform/headless/analytics_recorder.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/settings.h"
#include "platform/trace.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace qv::test {
namespace {

class FreshProcessTest : public EngineTest {
 protected:
  FreshProcessTest() { installHeadlessAnalytics(); }
};

TEST_F(FreshProcessTest, ResetTakesEveryKindOfProcessWideStateBackToAFreshProcess) {
  GameObject& scene = engine.createObject("Scene");
  std::ostringstream traced;
  auto ads = std::make_unique<HeadlessAds>(engine);
  struct Kind {
    const char* what;
    std::function<void()> put;
    std::function<bool()> held;  // the state is there
  };
  const std::vector<Kind> kinds = {
      // Plain singletons, made on first use.
      {"the game state manager", [] { Wux::GameStateManager::instance().coins = 7; },
       [] { return Singleton<Wux::GameStateManager>::hasValue(); }},
      {"the seeded generator", [] { Random::global().setSeed(99); }, [] { return Random::global().seed() == 99; }},
      {"the settings", [] { Settings::global().set("test.only", "1"); },
       [] { return Settings::global().has("test.only"); }},
      // Scene components and owners that publish themselves.
      {"the photo capture", [&] { scene.addComponent<Wux::PhotoCapture>(); },
       [] { return Wux::PhotoCapture::instance != nullptr; }},
      {"the analytics hub", [&] { scene.addComponent<Wux::facebookHandler>(); },
       [] { return Wux::facebookHandler::instance() != nullptr; }},
      {"the audio player", [&] { scene.addComponent<Strikor::AudioPlayer>(); },
       [] { return GlobalAudioPlayer::audioPlayer != nullptr; }},
      {"the headless ad network", [] {}, [] { return HeadlessAds::current() != nullptr; }},
      // Static events and flags.
      {"the input event", [] { InputManager::onInputEvent.add([](Vec2) {}); },
       [] { return !InputManager::onInputEvent.empty(); }},
      {"the health-change event", [] { HealthSystem::onHealthChange.add([](float, GameObject*) {}); },
       [] { return !HealthSystem::onHealthChange.empty(); }},
      {"defence held", [] { InputManager::OnDefendButtonPress(true); }, [] { return InputManager::isDefendKeyDown(); }},
      {"the notification day", [] { Wux::NotificationHandler::_today = Wux::DateTime{1, Wux::DateTimeKind::Local}; },
       [] { return Wux::NotificationHandler::_today.get().has_value(); }},
      {"the sound override", [] { overrideSoundSwitches(false, std::nullopt); }, [] { return !soundSwitchOn(); }},
      {"the game state's engine", [&] { Wux::GameStateManager::setEngine(&engine); },
       [] { return Wux::GameStateManager::engine() != nullptr; }},
      // Caches and registries of what lives where.
      {"the camera registry", [&] { engine.createObject("Camera").addComponent<Camera>(); },
       [&] { return Camera::main(engine) != nullptr; }},
      {"the canvas registry", [&] { engine.createObject("Canvas").addComponent<Canvas>(); },
       [] { return !Canvas::enabledCanvases().empty(); }},
      {"the trace", [&] { trace::enable(traced, [] { return std::int64_t{0}; }); }, [] { return trace::enabled(); }},
  };
  for (const Kind& k : kinds) k.put();
  frames(1);  // scene components start
  for (const Kind& k : kinds) EXPECT_TRUE(k.held()) << k.what << " holds nothing to reset";

  resetAllSingletons();
  for (const Kind& k : kinds) EXPECT_FALSE(k.held()) << k.what << " survived the reset";
  // Made again on first use, as a new process would make it.
  EXPECT_EQ(Wux::GameStateManager::instance().coins, 150);
}

}  // namespace
}  // namespace qv::test
