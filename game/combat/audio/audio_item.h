// One named sound of the audio player's table.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"

struct AudioItem {
  /// The name callers use.
  std::string name;
  /// Volume before the global factor.
  float volume = 1.0f;
  /// Minimum seconds between two positional plays of this sound.
  float MinTimeBetweenCall = 0;
  bool loop = false;
  /// Variants; one is picked at random per play.
  std::vector<qv::AudioClipPtr> clip;
  /// Game time of the last positional play.
  float lastTimePlayed = 0;
  /// A positional play happened: until then MinTimeBetweenCall has nothing to wait for (the
  /// first half-second of a run would otherwise stay silent).
  bool playedPositional = false;
};
