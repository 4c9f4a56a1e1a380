/*
 * Keeps the audio source in step with the music switch: follow() acts only when the switch and the
 * playback disagree, so a playing loop is not restarted.
 */
#include "game/ui/menu_music.h"

#include "game/combat/audio/sound_switch.h"

namespace Wux {

void MenuMusic::start() {
  if (!source) source = gameObject().getComponent<qv::AudioSource>();
  follow();
}

void MenuMusic::follow() {
  qv::AudioSource* music = source.get();
  if (!music || !music->clip) return;
  const bool on = musicSwitchOn();
  if (on && !music->isPlaying()) {
    music->play();
  } else if (!on && music->isPlaying()) {
    music->stop();
  }
}

}  // namespace Wux
