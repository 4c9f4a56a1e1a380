/*
 * Mixes voices into an interleaved stereo buffer, with control and rendering split so they can run
 * on different threads. Control calls only queue commands; render() swaps the queue out, applies
 * the commands in order and mixes each voice. The voice list and the gains are touched only while
 * rendering, under renderMutex_. Voices that end travel back with their clips through the finished
 * list, which the owner must empty with takeFinished().
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// A centred voice plays at full gain on both sides; panning only takes away from the far side.
float leftOf(float pan) { return pan > 0 ? 1 - pan : 1; }
// A pan of -0.8 leaves 0.2 on the right, while leftOf() stays at 1.
float rightOf(float pan) { return pan < 0 ? 1 + pan : 1; }

// Runs on the caller's side before queueing, so the renderer can index groupGain_ and step through
// a clip without checking again.
VoiceParams sanitized(VoiceParams p) {
  if (!std::isfinite(p.gain) || p.gain < 0) p.gain = 0;
  if (!std::isfinite(p.pan)) p.pan = 0;
  p.pan = std::clamp(p.pan, -1.0f, 1.0f);
  if (!std::isfinite(p.pitch) || p.pitch <= 0) p.pitch = 1;
  if (p.group >= AudioMixer::kMaxGroups) p.group = 0;
  return p;
}

}  // namespace

AudioMixer::AudioMixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : AudioSystem::kDefaultSampleRate) {
  groupGain_.fill(1.0f);
  // Room for a full house, so the renderer does not allocate while it mixes.
  voices_.reserve(kMaxVoices);
  ended_.reserve(kMaxVoices * 2);
  finished_.reserve(kMaxVoices * 2);
  working_.reserve(kMaxVoices * 2);
}

void AudioMixer::push(Command command) {
  std::lock_guard lock(queueMutex_);
  queue_.push_back(std::move(command));
}

void AudioMixer::start(VoiceId id, std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
  Command c(Op::Start);
  c.id = id;
  c.clip = std::move(clip);
  c.params = sanitized(params);
  push(std::move(c));
}

void AudioMixer::update(VoiceId id, const VoiceParams& params) {
  Command c(Op::Update);
  c.id = id;
  c.params = sanitized(params);
  push(std::move(c));
}

void AudioMixer::stop(VoiceId id) {
  Command c(Op::Stop);
  c.id = id;
  push(std::move(c));
}

void AudioMixer::stopAll() { push(Command(Op::StopAll)); }

void AudioMixer::setGroupGain(int group, float gain) {
  if (group <= 0 || group >= kMaxGroups) return;
  Command c(Op::GroupGain);
  c.index = group;
  c.value = std::isfinite(gain) ? std::max(gain, 0.0f) : 0.0f;
  push(std::move(c));
}

void AudioMixer::setMasterGain(float gain) {
  Command c(Op::MasterGain);
  c.value = std::isfinite(gain) ? std::max(gain, 0.0f) : 0.0f;
  push(std::move(c));
}

void AudioMixer::setOutputPaused(bool paused) {
  Command c(Op::OutputPaused);
  c.index = paused ? 1 : 0;
  push(std::move(c));
}

void AudioMixer::setSampleRate(int rate) {
  if (rate > 0) sampleRate_.store(rate, std::memory_order_relaxed);
}

std::vector<VoiceId> AudioMixer::takeFinished() {
  std::vector<Finished> taken;
  {
    std::lock_guard lock(finishedMutex_);
    taken.swap(finished_);
    // The swap left an empty list without capacity; reserving here spares the renderer that
    // allocation.
    finished_.reserve(kMaxVoices * 2);
  }
  std::vector<VoiceId> ids;
  ids.reserve(taken.size());
  for (const auto& f : taken) ids.push_back(f.id);
  return ids;  // `taken` lets go of the clips here, on the owner's thread
}

void AudioMixer::apply(Command& c) {
  auto find = [&](VoiceId id) {
    return std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  };
  switch (c.op) {
    case Op::Start: {
      // A voice that cannot start is still reported as ended, so the owner's record of it does not
      // linger.
      if (!c.clip || c.clip->frames() == 0 || c.clip->sampleRate() <= 0 || voices_.size() >= kMaxVoices) {
        ended_.push_back({c.id, std::move(c.clip)});
        return;
      }
      Voice v;
      v.id = c.id;
      v.clip = std::move(c.clip);
      v.params = c.params;
      // No glide in: the attack of a hit must be there from the first sample.
      if (!v.params.paused) {
        float g = v.params.gain * groupGain_[v.params.group] * masterGain_;
        v.left = g * leftOf(v.params.pan);
        v.right = g * rightOf(v.params.pan);
      }
      voices_.push_back(std::move(v));
      return;
    }
    case Op::Update: {
      auto it = find(c.id);
      // Once stopping, a voice ignores updates, so a later one cannot change its fade.
      if (it != voices_.end() && !it->stopping) it->params = c.params;
      return;
    }
    case Op::Stop: {
      auto it = find(c.id);
      // Only marked here; mixVoice() fades it to zero first, since a sudden cut would click.
      if (it != voices_.end()) it->stopping = true;
      return;
    }
    case Op::StopAll:
      for (auto& v : voices_) v.stopping = true;
      return;
    case Op::GroupGain:
      groupGain_[static_cast<size_t>(c.index)] = c.value;
      return;
    case Op::MasterGain:
      masterGain_ = c.value;
      return;
    case Op::OutputPaused:
      outputPaused_ = c.index != 0;
      return;
  }
}

// Fills the gap with the last voice, so the index now names a different one. Loops calling this
// must look at the same index again instead of moving on.
void AudioMixer::finish(size_t index) {
  Voice& v = voices_[index];
  ended_.push_back({v.id, std::move(v.clip)});
  if (index + 1 != voices_.size()) voices_[index] = std::move(voices_.back());
  voices_.pop_back();
}

// Adds one voice to the buffer and returns false when it is over and must be finished. Gains glide
// from their last values to the new targets, so changes of volume, pan or pause do not click.
bool AudioMixer::mixVoice(Voice& v, float* out, size_t frames, int rate) {
  const auto samples = v.clip->samples();
  const size_t n = v.clip->frames();
  // A clip whose samples are not made yet plays on in silence, so it ends on time.
  const float* x = samples.size() == n ? samples.data() : nullptr;
  const VoiceParams& p = v.params;

  float targetL = 0, targetR = 0;
  if (!v.stopping && !p.paused) {
    const float g = p.gain * groupGain_[p.group] * masterGain_;
    targetL = g * leftOf(p.pan);
    targetR = g * rightOf(p.pan);
  }
  const bool silentNow = v.left == 0 && v.right == 0;
  if (v.stopping && silentNow) return false;
  if (p.paused && silentNow) return true;  // holds its place

  // A buffer shorter than kRampFrames squeezes the whole glide into itself. The caller passes at
  // least one frame, which keeps the divisions below from dividing by zero.
  const size_t ramp = std::min(frames, kRampFrames);
  const float stepL = (targetL - v.left) / static_cast<float>(ramp);
  const float stepR = (targetR - v.right) / static_cast<float>(ramp);
  // Clip samples per output frame: a 44100 Hz clip at pitch 1 in a 48000 Hz mix moves 0.91875 each
  // time.
  const double step = static_cast<double>(p.pitch) * v.clip->sampleRate() / rate;
  const double length = static_cast<double>(n);
  float gl = v.left, gr = v.right;
  double pos = v.position;

  for (size_t i = 0; i < frames; ++i) {
    if (i < ramp) {
      // The last step sets the target exactly. Added steps could miss zero by a rounding error,
      // and the silence tests compare with exactly 0.
      if (i + 1 == ramp) {
        gl = targetL;
        gr = targetR;
      } else {
        gl += stepL;
        gr += stepR;
      }
    } else if (v.stopping) {
      return false;
    } else if (p.paused) {
      break;
    }
    if (x) {
      const size_t k = static_cast<size_t>(pos);
      const float frac = static_cast<float>(pos - static_cast<double>(k));
      const float a = x[k];
      // Blends towards the next sample; after the last one that is the first sample for a loop, or
      // silence otherwise.
      const float b = k + 1 < n ? x[k + 1] : (p.loop ? x[0] : 0.0f);
      const float s = a + (b - a) * frac;
      out[2 * i] += s * gl;
      out[2 * i + 1] += s * gr;
    }
    pos += step;
    if (pos >= length) {
      if (!p.loop) return false;
      // Keeps the overshoot so a loop stays in time: position 100.5 in a clip of 100 goes on at
      // 0.5. It also copes with a step longer than the clip.
      pos = std::fmod(pos, length);
    }
  }
  v.left = gl;
  v.right = gr;
  v.position = pos;
  // When the fade fills the whole buffer, the loop ends before its own stopping test, so the end
  // is caught here.
  return !(v.stopping && gl == 0 && gr == 0);
}

void AudioMixer::render(float* out, size_t frames) {
  std::lock_guard renderLock(renderMutex_);
  {
    std::lock_guard lock(queueMutex_);
    // Only the swap happens under the lock, so callers queueing commands are not held up by the
    // mixing.
    working_.swap(queue_);
  }
  for (auto& c : working_) apply(c);
  working_.clear();

  std::fill(out, out + 2 * frames, 0.0f);
  const int rate = sampleRate_.load(std::memory_order_relaxed);
  if (outputPaused_) {
    // Nothing is heard, so a stop needs no fade.
    for (size_t i = 0; i < voices_.size();)
      if (voices_[i].stopping)
        finish(i);
      else
        ++i;
  } else if (frames > 0) {
    for (size_t i = 0; i < voices_.size();)
      if (mixVoice(voices_[i], out, frames, rate))
        ++i;
      else
        finish(i);
    // Voices simply add up, so several loud ones can pass full scale.
    for (size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }
  activeVoices_.store(voices_.size(), std::memory_order_relaxed);

  if (!ended_.empty()) {
    std::lock_guard lock(finishedMutex_);
    for (auto& e : ended_) finished_.push_back(std::move(e));
    ended_.clear();
  }
}

}  // namespace qv
