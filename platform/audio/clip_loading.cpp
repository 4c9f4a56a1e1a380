// Clips from sound recipes: made at once, declared silent, or streamed in from worker threads
// through the content cache.
#include <cstring>

#include "platform/audio.h"
#include "platform/audio/synth.h"
#include "platform/core/content_cache.h"
#include "platform/core/job_queue.h"
#include "platform/log.h"

namespace qv {
namespace {

// The cache's key covers the recipe, the clip's name (noise is seeded from it) and the
// synthesiser: bump the version whenever a change to it changes the samples.
constexpr std::string_view kSamplesVersion = "sound-samples/1/";

std::uint64_t soundKey(const std::string& name, const std::string& recipe) {
  return contentHash(recipe, contentHash(std::string(kSamplesVersion) + name + "/"));
}

std::vector<std::uint8_t> encode(const std::vector<float>& samples) {
  std::vector<std::uint8_t> out(samples.size() * sizeof(float));
  std::memcpy(out.data(), samples.data(), out.size());
  return out;
}

/// What a worker found out about one clip, for the main thread to log and count.
struct ClipNote {
  std::vector<std::pair<LogLevel, std::string>> lines;
  bool fromCache = false;
};

/// The samples of one clip: from the cache, else synthesised and stored. Runs on a worker.
ClipNote makeSamples(const AudioClipPtr& clip, const std::string& fileName, const std::string& recipe,
                     const ContentCache& cache) {
  ClipNote note;
  const std::string& name = clip->name();
  const std::uint64_t key = soundKey(name, recipe);
  std::vector<std::uint8_t> payload;
  std::string problem;
  switch (cache.load("sounds", name, key, payload, problem)) {
    case ContentCache::Found::Hit:
      if (payload.size() == clip->frames() * sizeof(float)) {
        std::vector<float> samples(clip->frames());
        std::memcpy(samples.data(), payload.data(), payload.size());
        clip->fill(std::move(samples));
        note.fromCache = true;
        return note;
      }
      problem = "it holds another length";
      [[fallthrough]];
    case ContentCache::Found::Damaged:
      note.lines.emplace_back(LogLevel::Warning, "Cache: " + cache.pathOf("sounds", name, key) + " is damaged (" +
                                                     problem + "); making it again");
      break;
    case ContentCache::Found::Miss:
      break;
  }
  std::vector<float> samples;
  std::string error;
  if (!synthesizeSamples(name, recipe, samples, error)) {
    note.lines.emplace_back(LogLevel::Error, "Sound recipe " + fileName + ": " + error);
    return note;
  }
  if (cache.enabled() && !cache.store("sounds", name, key, encode(samples), problem))
    note.lines.emplace_back(LogLevel::Warning, "Cache: " + problem);
  if (!clip->fill(std::move(samples)))
    note.lines.emplace_back(LogLevel::Error, "Sound recipe " + fileName + ": its samples do not match its length");
  return note;
}

/// A recipe's clip with its rate and length and no samples yet; none, with an error line, when
/// the recipe cannot say them.
std::shared_ptr<AudioClip> clipWithoutSamples(const SoundRecipeFile& file) {
  int rate = 0;
  size_t frames = 0;
  std::string error;
  if (!describeRecipe(file.text, rate, frames, error)) {
    logError("Sound recipe " + file.fileName + ": " + error);
    return nullptr;
  }
  return std::make_shared<AudioClip>(file.name, rate, frames);
}

}  // namespace

struct AudioSystem::Stream {
  std::weak_ptr<JobQueue> jobs;
  std::shared_ptr<Mailbox<ClipNote>> notes = std::make_shared<Mailbox<ClipNote>>();
  int pending = 0;
  int fromCache = 0;
  std::vector<std::string> wanted;  // moved forward already
};

int AudioSystem::loadClips(const std::string& folder, ClipSamples how) {
  if (how == ClipSamples::Now) {
    int count = 0;
    for (auto& clip : loadSoundRecipes(folder)) {
      addClip(std::move(clip));
      ++count;
    }
    return count;
  }
  int count = 0;
  for (const SoundRecipeFile& file : readSoundRecipeFiles(folder))
    if (auto clip = clipWithoutSamples(file)) {
      addClip(std::move(clip));
      ++count;
    }
  return count;
}

int AudioSystem::streamClips(const std::string& folder, const std::shared_ptr<JobQueue>& jobs,
                             const ContentCache& cache) {
  if (!stream_) stream_ = std::make_shared<Stream>();
  stream_->jobs = jobs;
  int count = 0;
  for (const SoundRecipeFile& file : readSoundRecipeFiles(folder)) {
    auto clip = clipWithoutSamples(file);
    if (!clip) continue;
    addClip(clip);
    ++count;
    ++stream_->pending;
    // The job holds copies and shared pieces only: it may outlive this system.
    jobs->submit("sound:" + file.name, [clip, fileName = file.fileName, text = file.text, cache,
                                        box = stream_->notes](std::stop_token stop) {
      if (stop.stop_requested()) return;
      box->put(makeSamples(clip, fileName, text, cache));
    });
  }
  return count;
}

int AudioSystem::pendingClips() const { return stream_ ? stream_->pending : 0; }

int AudioSystem::clipsFromCache() const { return stream_ ? stream_->fromCache : 0; }

void AudioSystem::takeStreamNotes() {
  for (ClipNote& note : stream_->notes->tryTake()) {
    --stream_->pending;
    if (note.fromCache) ++stream_->fromCache;
    for (auto& [level, text] : note.lines) logLine(level, text);
  }
}

void AudioSystem::wantClip(const AudioClip& clip) {
  if (!stream_) return;
  auto jobs = stream_->jobs.lock();
  if (!jobs) return;
  for (const std::string& name : stream_->wanted)
    if (name == clip.name()) return;
  stream_->wanted.push_back(clip.name());
  jobs->prioritise("sound:" + clip.name());
}

}  // namespace qv
