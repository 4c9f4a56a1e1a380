#include "game/combat/audio/global_audio_player.h"

#include "game/combat/audio/audio_player.h"
#include "game/combat/audio/sound_switch.h"

bool GlobalAudioPlayer::ready(std::string_view sfxName) {
  return soundSwitchOn() && audioPlayer && !sfxName.empty();
}

void GlobalAudioPlayer::PlaySFX(std::string_view sfxName) {
  if (ready(sfxName)) audioPlayer->playSFX(sfxName);
}

void GlobalAudioPlayer::PlaySFXAtPosition(std::string_view sfxName, qv::Vec3 position) {
  if (ready(sfxName)) audioPlayer->playSFXAtPosition(sfxName, position);
}

void GlobalAudioPlayer::PlaySFXAtPosition(std::string_view sfxName, qv::Vec3 position, qv::Transform* parent) {
  if (ready(sfxName)) audioPlayer->playSFXAtPosition(sfxName, position, parent);
}
