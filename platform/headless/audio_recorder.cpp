#include "platform/headless/audio_recorder.h"

#include <algorithm>
#include <sstream>

#include "platform/audio/mixer.h"
#include "platform/trace.h"

namespace qv {

HeadlessAudio& HeadlessAudio::install(Engine& engine) { return AudioSystem::of(engine).emplaceBackend<HeadlessAudio>(); }

std::vector<AudioEvent> HeadlessAudio::events(AudioEventKind kind, std::string_view clip) const {
  std::vector<AudioEvent> out;
  for (const auto& e : events_)
    if (e.kind == kind && (clip.empty() || e.clip == clip)) out.push_back(e);
  return out;
}

size_t HeadlessAudio::count(AudioEventKind kind, std::string_view clip) const {
  return static_cast<size_t>(std::count_if(events_.begin(), events_.end(), [&](const AudioEvent& e) {
    return e.kind == kind && (clip.empty() || e.clip == clip);
  }));
}

int HeadlessAudio::sampleRate() const {
  return audio_ ? audio_->mixer().sampleRate() : AudioSystem::kDefaultSampleRate;
}

void HeadlessAudio::event(const AudioEvent& e) {
  events_.push_back(e);
  if (!tracing_ || !trace::enabled()) return;
  std::ostringstream pos;
  pos << '[' << e.position.x << ',' << e.position.y << ',' << e.position.z << ']';
  trace::emit("audio", {{"event", std::string(audioEventKindName(e.kind))},
                        {"clip", e.clip},
                        {"object", e.object},
                        {"group", e.group},
                        {"volume", static_cast<double>(e.volume)},
                        {"loop", e.loop},
                        {"spatialBlend", static_cast<double>(e.spatialBlend)},
                        {"position", RawJson{pos.str()}}});
}

void HeadlessAudio::mixed(std::span<const float> stereo) {
  if (capture_) captured_.insert(captured_.end(), stereo.begin(), stereo.end());
}

}  // namespace qv
