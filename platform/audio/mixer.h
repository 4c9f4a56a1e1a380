// The mixer: sums every playing voice into interleaved stereo floats.
//
// Two sides use it. The owner (the audio system, on the main thread) starts, changes and stops
// voices and collects the ones that ended; its calls only queue commands under a short lock.
// The renderer (the sound device's thread, or the owner itself when no device pulls) calls
// render(), which applies the queued commands and mixes. Neither side ever waits for a mix
// of the other.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"

namespace qv {

using VoiceId = std::uint32_t;

/// How one voice is heard. Gain and pan changes glide over a few milliseconds (no clicks).
struct VoiceParams {
  float gain = 1;          ///< linear, before the group and the master
  float pan = 0;           ///< -1 left .. 1 right; 0 plays both sides at full gain
  float pitch = 1;         ///< playback speed (resampling by linear interpolation)
  bool loop = false;
  bool paused = false;     ///< fades out and holds its place
  std::uint8_t group = 0;  ///< output group; 0 is the master itself
  bool operator==(const VoiceParams&) const = default;
};

class AudioMixer {
 public:
  static constexpr size_t kMaxVoices = 64;
  static constexpr int kMaxGroups = 16;
  /// Gain changes, stops and pauses glide over this many output frames.
  static constexpr size_t kRampFrames = 256;

  explicit AudioMixer(int sampleRate = AudioSystem::kDefaultSampleRate);

  // The owner's side ---------------------------------------------------------------------------
  /// Starts a voice at the clip's first sample. A voice beyond kMaxVoices is dropped and
  /// reported finished at once.
  void start(VoiceId id, std::shared_ptr<const AudioClip> clip, const VoiceParams& params);
  void update(VoiceId id, const VoiceParams& params);
  /// Fades the voice out; it is reported finished when it is silent.
  void stop(VoiceId id);
  void stopAll();
  /// The gain of an output group (0 for muted); group 0 is the master and is never set here.
  void setGroupGain(int group, float gain);
  void setMasterGain(float gain);
  /// While paused (the app is in the background) the output is silence and no voice moves on.
  void setOutputPaused(bool paused);
  /// The voices that ended since the last call, in the order they ended. A voice counts once,
  /// whether it played out or was stopped.
  std::vector<VoiceId> takeFinished();
  /// The output rate; voices keep their place when it changes.
  void setSampleRate(int rate);
  int sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }

  // The renderer's side ------------------------------------------------------------------------
  /// Mixes `frames` stereo frames into `stereo` (2 × frames floats, overwritten), clamped to
  /// -1..1.
  void render(float* stereo, size_t frames);
  /// Voices in the mix as of the last render.
  size_t activeVoices() const { return activeVoices_.load(std::memory_order_relaxed); }

 private:
  enum class Op : std::uint8_t { Start, Update, Stop, StopAll, GroupGain, MasterGain, OutputPaused };
  struct Command {
    explicit Command(Op o) : op(o) {}
    Op op;
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    VoiceParams params;
    int index = 0;
    float value = 0;
  };
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    VoiceParams params;
    double position = 0;  // in clip frames
    float left = 0, right = 0;  // gains reached by the end of the last render
    bool stopping = false;
  };
  struct Finished {
    VoiceId id;
    std::shared_ptr<const AudioClip> clip;  // released by the owner, never on the device thread
  };

  void push(Command command);
  void apply(Command& command);
  void finish(size_t index);
  /// Mixes one voice into the buffer; false when it has ended.
  bool mixVoice(Voice& voice, float* stereo, size_t frames, int rate);

  std::atomic<int> sampleRate_;
  std::atomic<size_t> activeVoices_{0};

  std::mutex queueMutex_;
  std::vector<Command> queue_;

  std::mutex finishedMutex_;
  std::vector<Finished> finished_;

  // Renderer-owned (under renderMutex_, which only the handover from the owner's own mixing to
  // a device ever contends for).
  std::mutex renderMutex_;
  std::vector<Command> working_;
  std::vector<Voice> voices_;
  std::vector<Finished> ended_;
  std::array<float, kMaxGroups> groupGain_;
  float masterGain_ = 1;
  bool outputPaused_ = false;
};

}  // namespace qv
