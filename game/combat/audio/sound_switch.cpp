#include "game/combat/audio/sound_switch.h"

#include "game/state/game_state_manager.h"
#include "platform/singleton.h"

namespace {

struct Overrides {
  std::optional<bool> sound, music;
};

Overrides& overrides() {
  static qv::ProcessValue<Overrides> o;
  return o.get();
}

}  // namespace

bool soundSwitchOn() {
  if (overrides().sound) return *overrides().sound;
  return Wux::GameStateManager::instance().isSoundOn();
}

bool musicSwitchOn() {
  if (overrides().music) return *overrides().music;
  return Wux::GameStateManager::instance().isMusicOn();
}

void overrideSoundSwitches(std::optional<bool> sound, std::optional<bool> music) {
  overrides().sound = sound;
  overrides().music = music;
}
