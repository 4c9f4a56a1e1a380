/*
 * Redraws the music and sound switches by polling GameStateManager in update(). The toggle
 * handlers therefore only flip the state, and the picture follows at the next update. A change
 * made outside this panel is picked up the same way.
 */
#include "game/ui/older_settings.h"

#include "game/state/game_state_manager.h"
#include "game/ui/panel_visibility.h"
#include "platform/ui.h"

namespace Wux {
namespace {

void showSwitch(const qv::Handle<qv::Button>& button, bool on) {
  qv::Button* b = button.get();
  if (!b) return;
  // Only an image on the button's own object is used; without one the switch keeps its look.
  auto* image = b->gameObject().getComponent<qv::Image>();
  const char* wanted = on ? Settings::kOnSprite : Settings::kOffSprite;
  // Looked up only when the picture changes, not every frame.
  if (image && image->spriteName() != wanted) image->setSprite(wanted);
}

}  // namespace

void Settings::update() {
  const GameStateManager& gsm = GameStateManager::instance();
  showSwitch(music, gsm.isMusicOn());
  showSwitch(sound, gsm.isSoundOn());
}

void Settings::toggleMusic(qv::Button*) { GameStateManager::instance().toggleMusic(); }

void Settings::toggleSound(qv::Button*) { GameStateManager::instance().toggleSound(); }

void Settings::close() { hidePanel(&gameObject()); }

}  // namespace Wux
