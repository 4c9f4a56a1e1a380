// The desktop's sound device: SDL2, float32 stereo, pulling the mix on SDL's audio thread.
//
// The device opens at the first frame, on the main thread like every other SDL subsystem (SDL
// is not safe to start from two threads at once); until it plays, the audio system mixes
// silently itself. Without a sound card SDL's first choice fails: the dummy driver then takes
// the mix (heard by no one, but sounds start and end in real time), and if even that fails the
// game runs silent. Either way one warning line says so; the sound library's own complaints on
// standard error are kept quiet.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/log.h"

namespace qv {

class SdlAudioOutput : public AudioBackend {
 public:
  enum class State { Opening, Playing, Silent };

  SdlAudioOutput() = default;
  /// Closes the device and SDL's audio.
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  /// Makes the SDL sound device the audio backend of an engine; it opens at the first update.
  static SdlAudioOutput& install(Engine& engine);

  State state() const { return state_.load(); }
  /// The SDL driver that plays ("pulseaudio", "alsa", "dummy"), once playing.
  const std::string& driver() const { return driver_; }
  /// The thread that opened the device (none until it opened or gave up).
  std::thread::id openedOn() const { return openedOn_; }

  void attached(AudioSystem& audio) override;
  bool pullsMix() const override { return state_.load() == State::Playing; }
  /// Opens the device at the first call (on the main thread).
  void update() override;

 private:
  void open();
  bool tryDriver(const char* driver, std::string& why);

  std::shared_ptr<AudioMixer> mixer_;
  std::atomic<State> state_{State::Opening};
  std::string driver_;
  std::uint32_t device_ = 0;
  bool sdlAudio_ = false;
  std::thread::id openedOn_;
};

/// The SDL drivers to try, in order ("" for SDL's own choice). SDL's own choice unless ALSA
/// cannot open its default device and no driver was named in SDL_AUDIODRIVER: then every
/// driver built into SDL but ALSA (and the disk and dummy drivers), so that SDL's ALSA driver
/// is never started in vain; stopping it with the window up waits out its device watcher's
/// 100 ms sleep.
std::vector<std::string> audioDriversToTry(bool alsaOpens, const std::vector<std::string>& compiled,
                                           bool chosenByUser);

/// True when ALSA opens its default playback device (it is closed again at once), or when the
/// build has no ALSA to ask; else false with ALSA's reason.
bool alsaDefaultOpens(std::string& why);

/// Keeps the sound library (ALSA) from printing its own error lines on standard error while
/// SDL looks for a device; the game's one warning says what happened.
void quietSoundLibrary();

}  // namespace qv
