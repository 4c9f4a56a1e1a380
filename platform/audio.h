// Sound: clips found by name, audio sources on scene objects (clips, one-shots, loops, 2D or 3D
// with distance rolloff against the listener), output groups with volume and mute, and sounds
// played at a point by a temporary object that removes itself.
//
// The game only ever talks to the components here. Under them one mixer sums every playing
// voice into a stereo stream; a backend plays it (the desktop's sound device, pulled on the
// device's own thread) or nothing does, and the audio system then advances the mix itself, in
// real time, once per frame, so sounds still start and end on time in headless runs and tests.
//
// Threads: everything here is main-thread only. The mixer is the one part the device thread
// touches, and it is handed commands, never engine objects.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace qv {

class AudioMixer;
class ContentCache;
class JobQueue;
class AudioSource;
class AudioListener;
class AudioSystem;
struct VoiceParams;

// ---------------------------------------------------------------------------------------------
// Clips

/// A sound: mono float samples (-1..1) at 44.1 or 48 kHz. Immutable once its samples are there,
/// so the mixer thread can read it while the game holds it.
///
/// A clip may be made before its samples (they are synthesised in the background, or not at
/// all in a headless run): it has its rate and length from the start, plays, starts and ends on
/// time like any other, and is heard as silence until fill() hands it the samples.
class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, std::vector<float> samples)
      : name_(std::move(name)), sampleRate_(sampleRate), frames_(samples.size()), samples_(std::move(samples)),
        ready_(true), filled_(true) {}
  /// A clip whose samples come later.
  AudioClip(std::string name, int sampleRate, size_t frames)
      : name_(std::move(name)), sampleRate_(sampleRate), frames_(frames) {}
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  size_t frames() const { return frames_; }
  /// Seconds at normal pitch.
  float length() const {
    return sampleRate_ > 0 ? static_cast<float>(frames_) / static_cast<float>(sampleRate_) : 0.0f;
  }
  /// True once the samples are there.
  bool ready() const { return ready_.load(std::memory_order_acquire); }
  /// The samples; empty until ready().
  std::span<const float> samples() const { return ready() ? std::span<const float>(samples_) : std::span<const float>(); }
  /// Gives a clip made without samples its samples, once, from any one thread; false when it has
  /// them already or when there are not frames() of them.
  bool fill(std::vector<float> samples) {
    if (samples.size() != frames_ || filled_.exchange(true)) return false;
    samples_ = std::move(samples);
    ready_.store(true, std::memory_order_release);
    return true;
  }

 private:
  std::string name_;
  int sampleRate_;
  size_t frames_;
  std::vector<float> samples_;
  std::atomic<bool> ready_{false};
  std::atomic<bool> filled_{false};  // claimed by the one fill
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

/// The engine's clip resource of that name; none, with a warning line, when there is none.
AudioClipPtr findAudioClip(Engine& engine, std::string_view name);

// ---------------------------------------------------------------------------------------------
// Spatial sound

/// How a 3D source fades with distance beyond its minimum distance.
enum class AudioRolloff : std::uint8_t {
  Logarithmic,  ///< minDistance / distance, held from maxDistance on (it never reaches 0)
  Linear,       ///< 1 at minDistance down to 0 at maxDistance
};

/// The distance gain of a 3D source (0..1): 1 up to minDistance, never rising with distance.
float rolloffGain(AudioRolloff rolloff, float distance, float minDistance, float maxDistance);

// ---------------------------------------------------------------------------------------------
// Components

/// Plays clips from its object's position.
///
/// A source has one main voice (play/stop, loopable) and any number of one-shots on top
/// (never looping). Its fields may change at any time; playing voices follow them from the next
/// frame: volume, pitch, mute, loop, pan, spatial settings and the position of the object.
/// A source that is disabled, deactivated or destroyed falls silent.
class AudioSource : public Component {
 public:
  AudioSource() = default;
  ~AudioSource() override;

  AudioClipPtr clip;              ///< what play() plays
  float volume = 1.0f;            ///< 0..1
  float pitch = 1.0f;             ///< playback speed: 2 is an octave up and half as long
  bool loop = false;              ///< the main voice starts over at its end
  bool mute = false;              ///< keeps playing, silently
  bool playOnAwake = false;       ///< play() when the source is enabled
  float panStereo = 0.0f;         ///< -1 left .. 1 right, for the 2D part of the sound
  float spatialBlend = 0.0f;      ///< 0 plays as 2D, 1 fully positional, in between mixes the two
  float minDistance = 1.0f;       ///< a 3D source is at full volume this close to the listener
  float maxDistance = 500.0f;     ///< see AudioRolloff
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
  std::string outputGroup;        ///< "" plays straight to the master; see AudioSystem groups

  /// Plays `clip` from the start on the main voice (a playing one starts over). Nothing
  /// happens without a clip; a source that is not active and enabled refuses with a warning.
  void play();
  /// Stops the main voice and every one-shot of this source.
  void stop();
  /// Holds every voice of this source where it is; unPause() goes on from there.
  void pause();
  void unPause();
  /// Plays a clip once over whatever plays already, at volume × volumeScale; it follows
  /// this source's settings while it plays and never loops.
  void playOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
  /// True while any voice of this source plays (paused voices do not count).
  bool isPlaying() const;
  /// True while the main voice is paused.
  bool isPaused() const;

  std::string typeName() const override { return "AudioSource"; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class AudioSystem;
struct VoiceParams;
  friend GameObject* playClipAtPoint(Engine&, const AudioClipPtr&, Vec3, float, std::string_view);
  AudioSystem& audio();

  AudioSystem* audio_ = nullptr;
  bool removeWhenDone_ = false;  // made by playClipAtPoint: the object goes once it is silent
};

/// The ears of the scene, usually on the camera: 3D sources are heard from its position, with
/// its right side (transform().right()) on the right speaker. The most recently enabled one is
/// used; without one, 3D sources are heard as 2D.
class AudioListener : public Component {
 public:
  ~AudioListener() override;
  std::string typeName() const override { return "AudioListener"; }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  AudioSystem* audio_ = nullptr;
};

/// Plays a clip at a world position on a fresh object "One shot audio" with a fully 3D source,
/// which removes itself when the sound has ended. Returns that object; none without a clip.
GameObject* playClipAtPoint(Engine& engine, const AudioClipPtr& clip, Vec3 position, float volume = 1.0f,
                            std::string_view group = {});

// ---------------------------------------------------------------------------------------------
// What was played (for backends, traces and tests)

enum class AudioEventKind : std::uint8_t {
  Play,     ///< AudioSource::play
  OneShot,  ///< AudioSource::playOneShot
  AtPoint,  ///< playClipAtPoint
  Stop,     ///< stopped before its end (stop(), or the source was disabled or destroyed)
  Ended,    ///< played to its end
};

/// "play", "oneshot", "atpoint", "stop" or "ended".
const char* audioEventKindName(AudioEventKind kind);

struct AudioEvent {
  AudioEventKind kind = AudioEventKind::Play;
  std::string clip;    ///< clip name
  std::string object;  ///< name of the source's object
  std::string group;   ///< output group, "" for the master
  float volume = 1;    ///< source volume × one-shot scale, before distance, groups and master
  float pitch = 1;
  bool loop = false;
  float spatialBlend = 0;
  Vec3 position;       ///< world position of the source at that moment
  std::int64_t frame = 0;
};

// ---------------------------------------------------------------------------------------------
// Backends

/// Where the mix goes: the desktop's sound device, or a headless recorder.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Called once when the audio system takes the backend.
  virtual void attached(AudioSystem& /*audio*/) {}
  /// True while a device pulls the mix on its own thread; otherwise the audio system advances
  /// the mix itself every frame.
  virtual bool pullsMix() const { return false; }
  /// Every frame, on the main thread, before the mix is advanced.
  virtual void update() {}
  /// A voice started, was stopped or ended.
  virtual void event(const AudioEvent& /*event*/) {}
  /// The stereo mix (interleaved left, right) of one frame, when the audio system advanced it.
  virtual void mixed(std::span<const float> /*stereo*/) {}
};

// ---------------------------------------------------------------------------------------------
// The audio system of an engine

/// Keeps the voices of an engine's sources in step with the game, owns the mixer, the output
/// groups and the backend. Made on first use by AudioSystem::of and run as one of the engine's
/// systems (after the frame's hooks, at the render step); it lives as long as the engine.
/// Warning: it is kept among the engine's resources, so clearing those while the engine runs
/// takes the audio with them.
class AudioSystem : public EngineSystem {
 public:
  /// The names of the two groups every game has.
  static constexpr std::string_view kMusicGroup = "Music";
  static constexpr std::string_view kSfxGroup = "SFX";
  /// The output rate of the mix until a device asks for another.
  static constexpr int kDefaultSampleRate = 48000;

  /// The audio system of an engine (made on first use).
  static AudioSystem& of(Engine& engine);

  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  Engine& engine() const { return *engine_; }

  // Clips ------------------------------------------------------------------------------------
  /// How loadClips makes the samples.
  enum class ClipSamples : std::uint8_t {
    Now,     ///< synthesised before it returns (tests that listen to the mix, benchmarks)
    Silent,  ///< none: the clips have their lengths and play, start and end in silence (headless
             ///< runs make no sound, and spend nothing on it)
  };
  /// Makes every sound recipe (*.json) of a folder a clip resource named after its file; bad
  /// recipes are error lines and are skipped. Returns how many loaded.
  int loadClips(const std::string& folder, ClipSamples samples);
  /// Makes every recipe's clip at once, as Silent does, and its samples on `jobs` through
  /// `cache`; each clip is heard from the moment its samples are there, and one that starts
  /// playing before then moves to the front of the queue. Bad recipes are error lines at once;
  /// a damaged cache entry is a warning line and is made again. Returns how many clips.
  int streamClips(const std::string& folder, const std::shared_ptr<JobQueue>& jobs, const ContentCache& cache);
  /// Clips of streamClips without their samples yet, and how many came from the cache.
  int pendingClips() const;
  int clipsFromCache() const;
  /// Adds a clip resource under its own name (replacing one of that name).
  void addClip(AudioClipPtr clip);

  // Output groups ----------------------------------------------------------------------------
  /// Groups are made on first use with volume 1, not muted; "Music" and "SFX" exist from the
  /// start. Every group plays into the master.
  void setGroupVolume(std::string_view group, float volume);
  float groupVolume(std::string_view group) const;
  void setGroupMuted(std::string_view group, bool muted);
  bool groupMuted(std::string_view group) const;
  void setMasterVolume(float volume);
  float masterVolume() const { return masterVolume_; }

  // Backend and mixer ------------------------------------------------------------------------
  /// Hands the mix to a backend (replacing the previous one); none for no backend.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  template <class T, class... Args>
  T& emplaceBackend(Args&&... args) {
    auto b = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *b;
    setBackend(std::move(b));
    return ref;
  }
  AudioBackend* backend() const { return backend_.get(); }
  /// The mixer; shared with a device whose thread pulls it.
  AudioMixer& mixer() { return *mixer_; }
  std::shared_ptr<AudioMixer> sharedMixer() const { return mixer_; }

  /// The listener 3D sources are heard from, or none.
  AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.back(); }
  /// Voices the game thinks are playing (one-shots, main voices, paused ones too).
  size_t voiceCount() const;

  void beginFrame(Engine& engine) override;
  void render(Engine& engine) override;

 private:
  friend class AudioSource;
  friend class AudioListener;
  struct Voice;
  struct Stream;  // the clips streamClips is making
  struct Group {
    std::string name;
    float volume = 1;
    bool muted = false;
  };

  std::uint32_t startVoice(AudioSource& source, const AudioClipPtr& clip, float scale, bool oneShot,
                           AudioEventKind kind);
  void stopVoices(AudioSource& source, bool mainOnly, bool report);
  void setPaused(AudioSource& source, bool paused);
  bool isPlaying(const AudioSource& source) const;
  bool isPaused(const AudioSource& source) const;
  void forget(AudioSource& source, bool report);
  void addListener(AudioListener& listener);
  void removeListener(AudioListener& listener);
  VoiceParams paramsFor(const AudioSource& source, const Voice& voice);
  int groupIndex(std::string_view name);
  const Group* findGroup(std::string_view name) const;
  void sendGroup(int index);
  void collectFinished();
  void advanceMix(double seconds);
  void report(AudioEventKind kind, const AudioSource& source, const Voice& voice) const;
  void takeStreamNotes();
  void wantClip(const AudioClip& clip);

  Engine* engine_;
  std::shared_ptr<AudioMixer> mixer_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;
  std::vector<AudioListener*> listeners_;
  std::vector<Group> groups_;
  std::vector<float> scratch_;
  std::shared_ptr<Stream> stream_;
  double pendingFrames_ = 0;  // the part of a frame of output not mixed yet
  float masterVolume_ = 1;
  std::uint32_t nextVoice_ = 1;
  bool outputPaused_ = false;
};

}  // namespace qv
