#include "game/combat/units/hand_pointer.h"

#include "game/combat/audio/global_audio_player.h"
#include "platform/ui.h"

void HandPointer::awake() {
  if (sprite) sprite->setEnabled(false);
}

void HandPointer::ActivateHandPointer() {
  HandActive = true;
  startTime = static_cast<float>(engine().time().time()) + delayBeforeStart;
}

void HandPointer::update() {
  const float now = static_cast<float>(engine().time().time());
  if (t > 0 && now > startTime) {
    // The frame's time comes off first, so the colour is that of the point the pulse reached.
    t -= static_cast<float>(engine().time().deltaTime()) * speed;
    if (sprite) {
      sprite->setEnabled(true);
      sprite->color = qv::Color::white().withAlpha(alphaCurve(1 - t));
    }
  } else if (sprite) {
    sprite->setEnabled(false);
  }
  if (HandActive && t <= 0 && now > startTime) {
    t = 1;
    if (!sfx.empty()) GlobalAudioPlayer::PlaySFX(sfx);
  }
}
