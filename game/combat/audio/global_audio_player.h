// The class-wide entry point the combat code plays its sounds through. Silent while the sound
// switch is off, without an audio player, or for an empty name.
#pragma once

#include <string_view>

#include "platform/engine.h"
#include "platform/singleton.h"

namespace Strikor {
class AudioPlayer;
}

class GlobalAudioPlayer {
 public:
  /// The most recently created audio player; none once it is destroyed.
  static inline qv::ProcessValue<Strikor::AudioPlayer*> audioPlayer;

  static void PlaySFX(std::string_view sfxName);
  /// At a world position, under the audio player's root object.
  static void PlaySFXAtPosition(std::string_view sfxName, qv::Vec3 position);
  static void PlaySFXAtPosition(std::string_view sfxName, qv::Vec3 position, qv::Transform* parent);
  /// Does nothing: the level bootstrap starts the music.
  static void PlayMusic(std::string_view /*musicName*/) {}

 private:
  static bool ready(std::string_view sfxName);
};
