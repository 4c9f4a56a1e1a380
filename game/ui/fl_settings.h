// The main screen's settings panel: the sound-effects and music switches, rate-us, feedback,
// share and close. The switches live in GameStateManager, which stores them.
#pragma once

#include <string>

#include "platform/engine.h"

namespace qv {
class Button;
}

namespace Wux {

class fl_settings : public qv::Component {
 public:
  /// The sound-effects switch; its image shows the state.
  qv::Handle<qv::Button> btnSound;
  /// The music switch; its image shows the state.
  qv::Handle<qv::Button> bntMusic;

  static constexpr const char* soundOff = "sound-off";
  static constexpr const char* musicOff = "music-off";
  static constexpr const char* soundOn = "sound-on";
  static constexpr const char* musicOn = "music-on";

  fl_settings();

  // Button handlers.
  void toggleMusic();
  void toggleSound();
  /// Starts the in-app review, hosted by this panel: hiding the panel ends a pending review.
  void rateUsButtonClicked();
  void feedbackButtonClicked();
  void shareButtonClicked();
  void closeButtonClicked();
  /// Do nothing.
  void dailyGiftButtonClicked() {}
  void inAppButtonClicked() {}
  /// Shows the panel object (no animation).
  void showWithAnimation();

  /// Redraw one switch from GameStateManager.
  void updateSoundState();
  void updateMusicState();

  std::string typeName() const override { return "fl_settings"; }

 protected:
  /// The switches are drawn once, the first time the panel is shown, and after each toggle.
  void start() override;
};

}  // namespace Wux
