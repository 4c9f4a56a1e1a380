// Clips made before their samples: silent clips of headless runs, and clips streamed in from
// worker threads through the content cache.
#include <gmock/gmock.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "platform/audio.h"
#include "platform/audio/synth.h"
#include "platform/core/content_cache.h"
#include "platform/core/job_queue.h"
#include "platform/headless/audio_recorder.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/temp_env.h"

namespace qv {
namespace {

constexpr int kRate = AudioSystem::kDefaultSampleRate;
// One frame's worth of mono samples at 60 frames a second, so a clip of 5 * kFrameSamples lasts
// five frames.
constexpr size_t kFrameSamples = kRate / 60;

// The base class builds the engine first, so the recorder can be installed on it in the
// initialiser list. Capture is on before a test plays a sound.
class PendingClipTest : public test::EngineTest {
 protected:
  PendingClipTest() : rec(HeadlessAudio::install(engine)) { rec.setCapture(true); }

  AudioSource& play(const std::string& name, const AudioClipPtr& clip) {
    auto& source = engine.createObject(name).addComponent<AudioSource>();
    source.clip = clip;
    source.play();
    return source;
  }
  // The mix is interleaved stereo, left before right, so the last left sample sits one before the
  // end: of L0 R0 L1 R1 it takes index 2. With nothing captured yet it answers 0, the same as
  // silence.
  float lastLeft() const { return rec.captured().empty() ? 0 : rec.captured()[rec.captured().size() - 2]; }

  HeadlessAudio& rec;
};

TEST_F(PendingClipTest, PlaysInSilenceEndsOnTimeAndIsHeardOnceFilled) {
  // Made from a sample count alone, this clip has a length but no samples; `known` has the same
  // length and real zeros. Both are silent at first, so `known` is the clock against which the end
  // of `later` is measured.
  auto later = std::make_shared<AudioClip>("later", kRate, 5 * kFrameSamples);
  auto known = std::make_shared<AudioClip>("known", kRate, std::vector<float>(5 * kFrameSamples, 0.0f));
  EXPECT_FALSE(later->ready());
  EXPECT_TRUE(later->samples().empty());
  EXPECT_FLOAT_EQ(later->length(), known->length());
  play("Later", later);
  play("Known", known);
  frames(2);
  EXPECT_EQ(lastLeft(), 0.0f);
  for (float s : rec.captured()) ASSERT_EQ(s, 0.0f);

  EXPECT_FALSE(later->fill(std::vector<float>(3, 0.5f))) << "not its length";
  EXPECT_TRUE(later->fill(std::vector<float>(5 * kFrameSamples, 0.5f)));
  EXPECT_FALSE(later->fill(std::vector<float>(5 * kFrameSamples, 0.9f))) << "filled once only";
  EXPECT_TRUE(later->ready());
  frames(1);
  EXPECT_FLOAT_EQ(lastLeft(), 0.5f) << "heard from where it has got to";

  // 2 + 1 + 4 makes seven frames, past the five the clips last, so both have ended. Had the fill
  // restarted `later`, it would end two frames after `known` and the comparison below would fail.
  frames(4);
  const auto endedLater = rec.events(AudioEventKind::Ended, "later");
  const auto endedKnown = rec.events(AudioEventKind::Ended, "known");
  ASSERT_EQ(endedLater.size(), 1u);
  ASSERT_EQ(endedKnown.size(), 1u);
  EXPECT_EQ(endedLater[0].frame, endedKnown[0].frame) << "a silent clip ends when its samples would";
}

TEST(SilentClips, HaveTheLengthsTheRecipesMakeAndNoSamples) {
  const std::string dir = std::string(QOVLAN_CONTENT_DIR) + "/sounds";
  Engine engine;
  const auto made = loadSoundRecipes(dir);
  EXPECT_EQ(AudioSystem::of(engine).loadClips(dir, AudioSystem::ClipSamples::Silent), static_cast<int>(made.size()));
  for (const AudioClipPtr& clip : made) {
    SCOPED_TRACE(clip->name());
    auto silent = engine.resources().find<AudioClip>(clip->name());
    ASSERT_NE(silent, nullptr);
    EXPECT_FALSE(silent->ready());
    EXPECT_EQ(silent->frames(), clip->frames());
    EXPECT_EQ(silent->sampleRate(), clip->sampleRate());
  }
}

// Each test gets its own temporary folder with two recipes. `stream` builds a new engine and job
// queue per call but uses the same cache, so what one call leaves for the next lies in the cache
// folder; `expectSynthesised` compares the outcome with a direct synthesis.
class StreamedClips : public ::testing::Test {
 protected:
  StreamedClips() {
    std::filesystem::create_directories(sounds);
    recipes = {{"hit", R"({"layers": [{"wave": "noise", "decay": 0.1, "filter": {"type": "lowpass", "cutoff": 2000}}]})"},
               {"tone", R"({"length": 0.2, "layers": [{"wave": "sine", "freq": 330, "sustain": 1}]})"}};
    for (auto& [name, text] : recipes) std::ofstream(sounds + "/" + name + ".json") << text;
  }

  /// Streams the folder on a fresh engine and waits for it; returns the clips by name.
  std::map<std::string, AudioClipPtr> stream(int expectFromCache) {
    Engine engine;
    AudioSystem& audio = AudioSystem::of(engine);
    auto jobs = std::make_shared<JobQueue>(2);
    // The count comes back without waiting for the samples: waitIdle lets the workers finish, then
    // the tick takes in their results. Checked earlier, pendingClips could still be above 0.
    EXPECT_EQ(audio.streamClips(sounds, jobs, cache), static_cast<int>(recipes.size()));
    jobs->waitIdle();
    engine.tick();  // the notes of the workers are taken at the frame's start
    EXPECT_EQ(audio.pendingClips(), 0);
    EXPECT_EQ(audio.clipsFromCache(), expectFromCache);
    std::map<std::string, AudioClipPtr> out;
    for (auto& [name, text] : recipes) out[name] = engine.resources().find<AudioClip>(name);
    return out;
  }

  void expectSynthesised(const std::map<std::string, AudioClipPtr>& clips) {
    for (auto& [name, text] : recipes) {
      SCOPED_TRACE(name);
      std::string error;
      AudioClipPtr want = synthesizeClip(name, text, error);
      ASSERT_NE(want, nullptr) << error;
      const AudioClipPtr& got = clips.at(name);
      ASSERT_NE(got, nullptr);
      ASSERT_TRUE(got->ready());
      // Exact float equality, even for the noise layer of `hit`: synthesis has to give the same
      // samples on each run, and the cache has to keep them without loss.
      EXPECT_TRUE(std::equal(got->samples().begin(), got->samples().end(), want->samples().begin(),
                             want->samples().end()));
    }
  }

  test::TempDir dir;
  // Members are initialised in the order they are declared, so `dir` has to stay above `sounds`
  // and `cache`, which are built from its path.
  const std::string sounds = dir.path() + "/sounds";
  const ContentCache cache{dir.path() + "/cache"};
  std::map<std::string, std::string> recipes;
};

TEST_F(StreamedClips, AreMadeOnceThenReadFromTheCacheAndADamagedEntryIsMadeAgain) {
  {
    test::LogCapture log;
    expectSynthesised(stream(0));
    EXPECT_EQ(log.count(LogLevel::Warning) + log.count(LogLevel::Error), 0u);
  }
  {
    test::LogCapture log;
    expectSynthesised(stream(2));
  }
  // One byte of the cached tone turned.
  std::string path;
  for (auto& entry : std::filesystem::directory_iterator(dir.path() + "/cache/sounds"))
    if (entry.path().filename().string().rfind("tone.", 0) == 0) path = entry.path().string();
  ASSERT_FALSE(path.empty());
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // Overwrites a single byte near the end and keeps the file's size, so the checksum is what
    // gives the damage away.
    f.seekp(-7, std::ios::end);
    f.put('\x55');
  }
  {
    test::LogCapture log;
    // `hit` still comes from the cache while `tone` is synthesised again, hence 1.
    expectSynthesised(stream(1));
    EXPECT_TRUE(log.has(LogLevel::Warning, "Cache: " + path + " is damaged (checksum does not match); making it again"))
        << "got " << log.count(LogLevel::Warning) << " warnings";
  }
  {
    test::LogCapture log;
    expectSynthesised(stream(2));  // mended
    EXPECT_EQ(log.count(LogLevel::Warning), 0u);
  }
}

TEST_F(StreamedClips, BadRecipesAreNamedAndTheirClipsStaySilent) {
  std::ofstream(sounds + "/broken.json") << R"({"layers": [{"wave": "pling"}]})";
  std::ofstream(sounds + "/mute.json") << R"({"layers": [{"wave": "sine", "gain": 0}]})";
  test::LogCapture log;
  Engine engine;
  AudioSystem& audio = AudioSystem::of(engine);
  auto jobs = std::make_shared<JobQueue>(1);
  // The folder holds four recipes, but `broken` is turned down within this call, so 3 are counted.
  // `mute` is accepted here and fails when it is synthesised, so its error is looked for after the
  // tick.
  EXPECT_EQ(audio.streamClips(sounds, jobs, cache), 3);
  EXPECT_TRUE(log.has(LogLevel::Error, "Sound recipe broken.json: unknown wave \"pling\""));
  jobs->waitIdle();
  engine.tick();
  EXPECT_TRUE(log.has(LogLevel::Error, "Sound recipe mute.json: the sound is silent"));
  auto mute = engine.resources().find<AudioClip>("mute");
  ASSERT_NE(mute, nullptr);
  EXPECT_FALSE(mute->ready());
  EXPECT_EQ(audio.pendingClips(), 0);
}

TEST_F(StreamedClips, AQueueThatGoesFirstLeavesTheRestSilent) {
  Engine engine;
  AudioSystem& audio = AudioSystem::of(engine);
  {
    auto jobs = std::make_shared<JobQueue>(1);
    // The one worker is busy until the queue goes, as when the game quits in the middle of
    // loading.
    jobs->submit("busy", [](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // The clip jobs queue up behind the busy one, which ends only when its stop token is set. The
    // queue goes at the end of the block with neither clip filled.
    audio.streamClips(sounds, jobs, cache);
  }
  engine.tick();
  // Clips whose jobs never ran stay pending, unlike a clip whose synthesis failed, which is no
  // longer counted.
  EXPECT_EQ(audio.pendingClips(), static_cast<int>(recipes.size()));
  auto& source = engine.createObject("s").addComponent<AudioSource>();
  source.clip = engine.resources().find<AudioClip>("tone");
  ASSERT_NE(source.clip, nullptr);
  source.play();  // with no queue left to move it forward in, it plays in silence
  engine.tick();
  EXPECT_TRUE(source.isPlaying());
  EXPECT_FALSE(source.clip->ready());
}

}  // namespace
}  // namespace qv
