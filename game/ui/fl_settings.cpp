/*
 * Turns taps on the settings panel into calls on GameStateManager and SocialManager, and shows the
 * two switches as sprites. A toggle flips the state in GameStateManager first; the matching update
 * method then reads it back and picks the picture, so that order matters. The panel does not poll,
 * so a switch flipped elsewhere shows only at the next redraw.
 */
#include "game/ui/fl_settings.h"

#include "game/services/social_manager.h"
#include "game/state/game_state_manager.h"
#include "game/ui/panel_visibility.h"
#include "platform/ui.h"

namespace Wux {
namespace {

/// The image a button shows: its target graphic when that is an image, else its own image.
qv::Image* imageOf(qv::Button& button) {
  // The cast gives null both for a missing target graphic and for one that is not an image, so one
  // test covers both cases.
  if (auto* image = dynamic_cast<qv::Image*>(button.targetGraphic)) return image;
  return button.gameObject().getComponent<qv::Image>();
}

void showSprite(const qv::Handle<qv::Button>& button, const char* sprite) {
  if (!button) return;
  if (qv::Image* image = imageOf(*button)) image->setSprite(sprite);
}

}  // namespace

fl_settings::fl_settings() {
  bindMethod("toggleMusic", [this] { toggleMusic(); });
  bindMethod("toggleSound", [this] { toggleSound(); });
  bindMethod("rateUsButtonClicked", [this] { rateUsButtonClicked(); });
  bindMethod("feedbackButtonClicked", [this] { feedbackButtonClicked(); });
  bindMethod("shareButtonClicked", [this] { shareButtonClicked(); });
  bindMethod("closeButtonClicked", [this] { closeButtonClicked(); });
}

void fl_settings::start() {
  updateSoundState();
  updateMusicState();
}

void fl_settings::updateSoundState() {
  showSprite(btnSound, GameStateManager::instance().isSoundOn() ? soundOn : soundOff);
}

void fl_settings::updateMusicState() {
  showSprite(bntMusic, GameStateManager::instance().isMusicOn() ? musicOn : musicOff);
}

void fl_settings::toggleMusic() {
  GameStateManager::instance().toggleMusic();
  updateMusicState();
}

void fl_settings::toggleSound() {
  GameStateManager::instance().toggleSound();
  updateSoundState();
}

void fl_settings::rateUsButtonClicked() { SocialManager::instance().showRateUs(*this); }

void fl_settings::feedbackButtonClicked() { SocialManager::instance().sendEmail(); }

void fl_settings::shareButtonClicked() { SocialManager::instance().linkShare(); }

void fl_settings::closeButtonClicked() { hidePanel(&gameObject()); }

// Activates the object directly, so a UIController on it is not asked to show the panel as
// showPanel() would.
void fl_settings::showWithAnimation() { gameObject().setActive(true); }

}  // namespace Wux
