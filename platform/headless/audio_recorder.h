// The headless audio backend: no device. It keeps a list of every sound started and ended (for
// tests and traces) and, on request, the mixed output itself.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace qv {

class HeadlessAudio : public AudioBackend {
 public:
  /// Makes a recorder the audio backend of an engine and returns it.
  static HeadlessAudio& install(Engine& engine);

  /// Every event since the start or the last clear(), oldest first.
  const std::vector<AudioEvent>& events() const { return events_; }
  /// The events of one kind, and of one clip unless `clip` is empty.
  std::vector<AudioEvent> events(AudioEventKind kind, std::string_view clip = {}) const;
  size_t count(AudioEventKind kind, std::string_view clip = {}) const;
  void clear() { events_.clear(); }

  /// Keeps the mix from now on (off at first): interleaved stereo at sampleRate(). Headless
  /// runs make no sound (their clips are loaded ClipSamples::Silent and mix to zeros): a test
  /// that listens asks for the samples, loadClips(folder, ClipSamples::Now), or adds its own.
  void setCapture(bool on) { capture_ = on; }
  const std::vector<float>& captured() const { return captured_; }
  void clearCapture() { captured_.clear(); }
  int sampleRate() const;

  /// Writes a trace line of kind "audio" for each event while the trace is on (off at first).
  void setTracing(bool on) { tracing_ = on; }

  void attached(AudioSystem& audio) override { audio_ = &audio; }
  void event(const AudioEvent& event) override;
  void mixed(std::span<const float> stereo) override;

 private:
  AudioSystem* audio_ = nullptr;
  std::vector<AudioEvent> events_;
  std::vector<float> captured_;
  bool capture_ = false;
  bool tracing_ = false;
};

}  // namespace qv
