#include "game/combat/audio/play_sfx_on_start.h"

#include "game/combat/audio/global_audio_player.h"

void PlaySFXOnStart::start() { GlobalAudioPlayer::PlaySFXAtPosition(sfx, transform().position(), &transform()); }
