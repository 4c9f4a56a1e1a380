// The desktop's sound device: SDL2, float32 stereo, pulling the mix on SDL's audio thread.
//
// The device opens on a thread of its own, so a slow or missing sound server never holds up a
// frame; until it plays, the audio system keeps mixing silently itself. Without a sound card
// SDL's first choice fails: the dummy driver then takes the mix (heard by no one, but sounds
// start and end in real time), and if even that fails the game runs silent.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/log.h"

namespace qv {

class SdlAudioOutput : public AudioBackend {
 public:
  enum class State { Opening, Playing, Silent };

  SdlAudioOutput() = default;
  /// Waits for the opener, closes the device and SDL's audio.
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  /// Makes the SDL sound device the audio backend of an engine; it opens in the background.
  static SdlAudioOutput& install(Engine& engine);

  State state() const { return state_.load(); }
  /// The SDL driver that plays ("pulseaudio", "alsa", "dummy"), once playing.
  std::string driver() const;

  void attached(AudioSystem& audio) override;
  bool pullsMix() const override { return state_.load() == State::Playing; }
  /// Passes the opener's log lines on, on the main thread.
  void update() override;

 private:
  void open();  // on the opener thread
  bool tryDriver(const char* driver, std::string& why);
  void note(LogLevel level, std::string text);

  std::shared_ptr<AudioMixer> mixer_;
  std::thread opener_;
  std::atomic<State> state_{State::Opening};
  std::atomic<bool> closing_{false};
  mutable std::mutex mutex_;  // guards the fields below while the opener runs
  std::vector<std::pair<LogLevel, std::string>> lines_;
  std::string driver_;
  std::uint32_t device_ = 0;
  bool sdlAudio_ = false;
};

}  // namespace qv
