// The main screen's music: its own loop on the audio source of the same object, playing while
// the music switch is on, so the settings panel's switch is heard at once.
#pragma once

#include <string>

#include "platform/audio.h"
#include "platform/engine.h"

namespace Wux {

class MenuMusic : public qv::Component {
 public:
  /// The looping source; found on this object when the scene starts.
  qv::Handle<qv::AudioSource> source;

  std::string typeName() const override { return "MenuMusic"; }

 protected:
  void start() override;
  void update() override { follow(); }

 private:
  void follow();
};

}  // namespace Wux
