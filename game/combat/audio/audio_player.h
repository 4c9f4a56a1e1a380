// The table of named sounds of a fight and the component that plays them: one-shots on a shared
// source, positional sounds on objects of their own that remove themselves, and music.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/combat/audio/audio_item.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace Strikor {

class AudioPlayer : public qv::Component {
 public:
  /// Every named sound and music.
  std::vector<AudioItem> AudioList;
  /// The shared source of non-positional effects: the object's own.
  qv::Handle<qv::AudioSource> source;
  /// Global factors, from GameSettings when there is one.
  float musicVolume = 1.0f;
  float sfxVolume = 1.0f;

  /// Plays every entry named `name` once on the shared source (no MinTimeBetweenCall here).
  void playSFX(std::string_view name);
  /// Plays every entry named `name` on a new object under `parent` at `worldPosition`; an
  /// entry played less than its MinTimeBetweenCall ago silences the whole call.
  void playSFXAtPosition(std::string_view name, qv::Vec3 worldPosition, qv::Transform* parent);
  /// The same under this object's root.
  void playSFXAtPosition(std::string_view name, qv::Vec3 worldPosition);
  /// Loops the first clip of every entry named `name` on a new object "Music".
  void playMusic(std::string_view name);

  std::string typeName() const override { return "AudioPlayer"; }

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  const qv::AudioClipPtr& pickClip(const AudioItem& item) const;
};

}  // namespace Strikor
