// Audio: the mixer, sources and listeners on a headless engine, output groups, spatial
// rolloff, and the sound recipes of content/sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <unistd.h>

#include "platform/audio.h"
#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"
#include "platform/audio/wav.h"
#include "platform/headless/audio_recorder.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv {
namespace {

// Clips, captured output and the mixer's default constructor are all measured in this one rate, so
// a clip made at kRate moves on one sample per output frame at normal pitch.
constexpr int kRate = AudioSystem::kDefaultSampleRate;
// Integer division: at a rate of 48000 this is 800. Clip lengths below are whole multiples of it,
// so a sound ends exactly on an engine frame and tests can name the frame of its Ended event.
constexpr size_t kFrameSamples = kRate / 60;  // output frames mixed per engine frame headless

// With a constant signal each output sample is simply value times gain, so tests read gains
// straight from the mix without caring about the position in the clip.
AudioClipPtr constantClip(std::string name, float value, size_t frames, int rate = kRate) {
  return std::make_shared<AudioClip>(std::move(name), rate, std::vector<float>(frames, value));
}

/// x[i] = i / frames: every sample tells where in the clip it came from.
AudioClipPtr rampClip(size_t frames) {
  std::vector<float> s(frames);
  // The ramp stops one step short of 1: with 100 frames the last sample is 0.99. The next frame of
  // a loop is therefore 0 again, which makes a wrong wrap visible.
  for (size_t i = 0; i < frames; ++i) s[i] = static_cast<float>(i) / static_cast<float>(frames);
  return std::make_shared<AudioClip>("ramp", kRate, std::move(s));
}

// The output is interleaved stereo: out[2 * i] is the left sample of frame i and out[2 * i + 1]
// the right. Each call moves the mixer on, so consecutive calls hear consecutive stretches of the
// same voices.
std::vector<float> render(AudioMixer& m, size_t frames) {
  std::vector<float> out(2 * frames);
  m.render(out.data(), frames);
  return out;
}

// Pitch and pause are left at the defaults of VoiceParams; tests that need them set the fields on
// the result or on their own VoiceParams.
VoiceParams params(float gain = 1, float pan = 0, bool loop = false, std::uint8_t group = 0) {
  VoiceParams p;
  p.gain = gain;
  p.pan = pan;
  p.loop = loop;
  p.group = group;
  return p;
}

// ---------------------------------------------------------------------------------------------
// The mixer

TEST(AudioMixer, SumsVoicesWithTheirGainsAndGlidesToNewOnes) {
  AudioMixer m;
  m.start(1, constantClip("a", 0.25f, 4800), params(1.0f));
  m.start(2, constantClip("b", 0.125f, 4800), params(0.5f));
  auto out = render(m, 512);
  // The check covers the very first sample: a voice starts at its full gain, with no glide in. At
  // pan 0 both channels carry the same sum, 0.25 + 0.125 * 0.5 = 0.3125.
  for (float s : out) ASSERT_FLOAT_EQ(s, 0.25f + 0.0625f);

  // Only voice 2 changes, from 0.0625 to 0.125, so the mix has to travel from 0.3125 to 0.375.
  // Frame 10 must lie strictly between the two, which a jump at once would fail.
  m.update(2, params(1.0f));
  out = render(m, 512);
  EXPECT_GT(out[2 * 10], 0.3125f);  // on its way ...
  EXPECT_LT(out[2 * 10], 0.375f);
  for (size_t i = AudioMixer::kRampFrames; i < 512; ++i) ASSERT_FLOAT_EQ(out[2 * i], 0.375f) << i;  // ... and there
}

TEST(AudioMixer, PanTakesOnlyFromTheFarSide) {
  struct Case {
    float pan, left, right;
  };
  // The near side stays at 1 and the far side drops to 1 - |pan|: pan 0.25 leaves the left at 0.75
  // and the right at 1. Both centre channels are therefore at full level, not reduced to keep the
  // power constant.
  for (Case c : {Case{-1, 1, 0}, Case{-0.5f, 1, 0.5f}, Case{0, 1, 1}, Case{0.25f, 0.75f, 1}, Case{1, 0, 1}}) {
    AudioMixer m;
    m.start(1, constantClip("a", 0.5f, 1000), params(1, c.pan));
    auto out = render(m, 4);
    EXPECT_FLOAT_EQ(out[0], 0.5f * c.left) << "pan " << c.pan;
    EXPECT_FLOAT_EQ(out[1], 0.5f * c.right) << "pan " << c.pan;
  }
}

TEST(AudioMixer, GroupGainAndMasterGainScaleTheirVoices) {
  AudioMixer m;
  m.setGroupGain(1, 0.0f);  // muted
  m.setGroupGain(2, 0.5f);
  // The groups have their gains before the voices start, so the first output sample is 0.25 * 0 +
  // 0.125 * 0.5 = 0.0625. The clips last 48000 frames, more than the 1200 rendered here, so
  // neither voice ends in between.
  m.start(1, constantClip("music", 0.25f, 48000), params(1, 0, false, 1));
  m.start(2, constantClip("sfx", 0.125f, 48000), params(1, 0, false, 2));
  auto out = render(m, 600);
  EXPECT_FLOAT_EQ(out[0], 0.0625f);  // a start takes the group's gain at once

  m.setGroupGain(1, 1.0f);
  m.setMasterGain(0.5f);
  out = render(m, 600);
  // Only the last of the 600 frames is compared, by which time the glides to the new group and
  // master gains are over: (0.25 + 0.0625) * 0.5 = 0.15625.
  EXPECT_FLOAT_EQ(out[2 * 599], (0.25f + 0.0625f) * 0.5f);
}

TEST(AudioMixer, LoopsWrapToTheFirstSampleAndOneShotsEnd) {
  AudioMixer m;
  auto clip = rampClip(100);
  m.start(1, clip, params(1, 0, true));
  // Two and a half rounds of 100 frames: frame 99 gives 0.99 and frame 100 gives 0 again, so no
  // frame is skipped, repeated or blended at the seam.
  auto out = render(m, 250);
  for (size_t i = 0; i < 250; ++i) ASSERT_NEAR(out[2 * i], static_cast<float>(i % 100) / 100.0f, 1e-6f) << i;
  EXPECT_TRUE(m.takeFinished().empty());

  AudioMixer once;
  once.start(7, clip, params());
  out = render(once, 250);
  EXPECT_NEAR(out[2 * 99], 0.99f, 1e-6f);
  for (size_t i = 100; i < 250; ++i) ASSERT_EQ(out[2 * i], 0.0f) << i;
  // takeFinished hands over the list and empties it. The owner has to act on what it gets, because
  // the ids are not offered a second time.
  EXPECT_EQ(once.takeFinished(), std::vector<VoiceId>{7});
  EXPECT_TRUE(once.takeFinished().empty());  // reported once
  EXPECT_EQ(once.activeVoices(), 0u);
}

TEST(AudioMixer, ResamplesByClipRateAndPitch) {
  // 441 frames at 44.1 kHz last 10 ms: 480 frames of 48 kHz output at normal pitch.
  struct Case {
    float pitch;
    size_t expectedFrames;
  };
  for (Case c : {Case{1.0f, 480}, Case{2.0f, 240}, Case{0.5f, 960}}) {
    // The output rate is given outright because the expected lengths are counted in frames of 48
    // kHz.
    AudioMixer m(48000);
    VoiceParams p;
    p.pitch = c.pitch;
    m.start(1, constantClip("a", 0.5f, 441, 44100), p);
    // The end is caught in a window: not yet finished 3 frames before the expected length,
    // finished 3 frames after it. That leaves the resampler a little rounding room; at pitch 2 the
    // voice must end between frames 237 and 243.
    render(m, c.expectedFrames - 3);
    EXPECT_TRUE(m.takeFinished().empty()) << "pitch " << c.pitch;
    render(m, 6);
    EXPECT_EQ(m.takeFinished().size(), 1u) << "pitch " << c.pitch;
  }
}

TEST(AudioMixer, StopFadesOutThenReportsTheVoice) {
  AudioMixer m;
  m.start(3, constantClip("a", 0.5f, 48000), params());
  render(m, 100);
  m.stop(3);
  auto out = render(m, 512);
  // The fade begins at the level the voice had, so the first sample after the stop is still
  // audible. Cutting to zero there would click.
  EXPECT_GT(out[0], 0.0f);
  for (size_t i = 1; i < AudioMixer::kRampFrames; ++i) ASSERT_LE(out[2 * i], out[2 * (i - 1)]) << i;
  // The comparison is exact: past the ramp the voice adds nothing at all. The clip has 48000
  // frames, so it is the stop, not the end of the clip, that puts voice 3 on the finished list.
  for (size_t i = AudioMixer::kRampFrames; i < 512; ++i) ASSERT_EQ(out[2 * i], 0.0f) << i;
  EXPECT_EQ(m.takeFinished(), std::vector<VoiceId>{3});
}

TEST(AudioMixer, PausedVoicesHoldTheirPlace) {
  AudioMixer m;
  m.start(1, rampClip(2000), params());
  render(m, 300);
  VoiceParams paused = params();
  paused.paused = true;
  m.update(1, paused);
  render(m, 256);  // fades out while it moves on to 556
  // The position is now 556. Silence alone would not prove the hold, so the ramp clip is used and
  // its values are read after resuming.
  auto out = render(m, 1000);
  for (float s : out) ASSERT_EQ(s, 0.0f);

  m.update(1, params());
  out = render(m, 400);
  // Frames before kRampFrames are skipped because the voice is still fading in. After that frame i
  // must be sample 556 + i, for instance 856 / 2000 = 0.428 at i = 300. One sample is a step of
  // 0.0005, so the tolerance of 1e-5 exposes a slip of a single frame.
  for (size_t i = AudioMixer::kRampFrames; i < 400; ++i)
    ASSERT_NEAR(out[2 * i], static_cast<float>(556 + i) / 2000.0f, 1e-5f) << i;
  EXPECT_TRUE(m.takeFinished().empty());
}

TEST(AudioMixer, ClampsTheSumAndDropsVoicesBeyondTheLimit) {
  AudioMixer m;
  // One voice more than the mixer takes, started in order of id, so the refused one is the newest.
  // Voices already sounding are not pushed out for it.
  for (VoiceId id = 1; id <= AudioMixer::kMaxVoices + 1; ++id) m.start(id, constantClip("a", 0.5f, 48000), params());
  auto out = render(m, 8);
  // At 0.5 a voice the sum is far above full scale; the output is held at exactly 1.
  for (float s : out) ASSERT_EQ(s, 1.0f);
  // A voice that never got a place is still reported as finished. Otherwise its owner would wait
  // for an end that does not come.
  EXPECT_EQ(m.takeFinished(), std::vector<VoiceId>{AudioMixer::kMaxVoices + 1});
  EXPECT_EQ(m.activeVoices(), AudioMixer::kMaxVoices);
}

TEST(AudioMixer, PausedOutputIsSilentAndMovesNothingOn) {
  AudioMixer m;
  auto clip = rampClip(1000);
  m.setOutputPaused(true);
  m.start(1, clip, params());
  // 5000 frames are five times the length of the clip. If a paused output moved its voices on,
  // this one would have ended and been reported.
  auto out = render(m, 5000);
  for (float s : out) ASSERT_EQ(s, 0.0f);
  EXPECT_TRUE(m.takeFinished().empty());

  m.setOutputPaused(false);
  out = render(m, 10);
  EXPECT_NEAR(out[2 * 5], 0.005f, 1e-6f);  // from where it was: the start
}

// Two threads share one mixer: this one starts, updates, stops and collects while the other
// renders. Whatever the interleaving, each of the 300 ids has to come back through takeFinished
// exactly once, whether the voice ran out, was stopped or found no place.
TEST(AudioMixer, TheDeviceThreadCanMixWhileTheOwnerChangesVoices) {
  AudioMixer m;
  auto clip = rampClip(3000);
  std::thread device([&] {
    std::vector<float> block(2 * 256);
    for (int i = 0; i < 400; ++i) m.render(block.data(), 256);
  });
  std::vector<VoiceId> finished;
  for (VoiceId id = 1; id <= 300; ++id) {
    // Every third id loops and every second is stopped. The odd multiples of three, such as 3 and
    // 9, loop without a stop, so if they got a place they are still playing when this loop is
    // over.
    m.start(id, clip, params(0.1f, 0, id % 3 == 0));
    m.update(id, params(0.2f, 0.5f, id % 3 == 0));
    if (id % 2 == 0) m.stop(id);
    for (VoiceId f : m.takeFinished()) finished.push_back(f);
  }
  // The thread must be done before the final renders, so that the two blocks below are surely
  // mixed after stopAll and not beside the device's own calls.
  device.join();
  // Stopping only starts the fades. The voices are reported as later blocks are mixed, hence the
  // two renders before the last takeFinished.
  m.stopAll();
  render(m, 512);
  render(m, 512);
  for (VoiceId f : m.takeFinished()) finished.push_back(f);
  // Sorting brings equal ids together, which adjacent_find needs. No duplicates plus a count of
  // 300 then means that none is missing, since exactly 300 were started.
  std::sort(finished.begin(), finished.end());
  EXPECT_EQ(std::adjacent_find(finished.begin(), finished.end()), finished.end()) << "a voice was reported twice";
  EXPECT_EQ(finished.size(), 300u);
  EXPECT_EQ(m.activeVoices(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Sources on a headless engine

class AudioTest : public test::EngineTest {
 protected:
  // The engine comes from the base class, so it exists before these references are bound to it.
  // Capture is switched on before the first frame, so lastSample can read the mix from the start.
  AudioTest() : audio(AudioSystem::of(engine)), rec(HeadlessAudio::install(engine)) {
    audio.addClip(hit);
    audio.addClip(music);
    rec.setCapture(true);
  }

  AudioSource& makeSource(const std::string& name = "Speaker", Vec3 position = {}) {
    GameObject& o = engine.createObject(name);
    o.transform().setPosition(position);
    return o.addComponent<AudioSource>();
  }

  /// The left and right sample last mixed.
  std::pair<float, float> lastSample() const {
    const auto& c = rec.captured();
    // Below two samples there is no whole stereo frame to read, and silence is returned. A zero
    // pair can therefore also mean that no frame has been captured yet.
    return c.size() < 2 ? std::pair{0.0f, 0.0f} : std::pair{c[c.size() - 2], c.back()};
  }

  // 5 engine frames long, and 3.
  AudioClipPtr hit = constantClip("hit", 0.5f, 5 * kFrameSamples);
  AudioClipPtr music = constantClip("music", 0.25f, 3 * kFrameSamples);
  AudioSystem& audio;
  HeadlessAudio& rec;
};

TEST_F(AudioTest, RecordsEveryKindOfPlayAndStop) {
  AudioSource& src = makeSource("Speaker", {4, 0, 0});
  src.clip = music;
  src.loop = true;
  src.volume = 0.8f;
  src.outputGroup = "Music";
  // An event carries the number of frames completed when it happens. This first frame is why the
  // Play is expected in frame 1 rather than 0.
  frames(1);
  src.play();
  frames(1);
  // The recorded volume is the source's times the one-shot's own: 0.8 * 0.5 = 0.4. The point sound
  // has a source of its own, so its 0.7 is unaffected and it reports its own group.
  src.playOneShot(hit, 0.5f);
  playClipAtPoint(engine, hit, {1, 2, 3}, 0.7f, "SFX");
  frames(1);
  // One stop silences both the main voice and the one-shot still running, giving two Stop events,
  // the main voice first. The point sound belongs to another object and gets none.
  src.stop();

  struct Expected {
    AudioEventKind kind;
    const char* clip;
    const char* object;
    const char* group;
    float volume;
    std::int64_t frame;
    bool loop;
  };
  const std::vector<Expected> expected = {
      {AudioEventKind::Play, "music", "Speaker", "Music", 0.8f, 1, true},
      {AudioEventKind::OneShot, "hit", "Speaker", "Music", 0.4f, 2, false},
      {AudioEventKind::AtPoint, "hit", "One shot audio", "SFX", 0.7f, 2, false},
      {AudioEventKind::Stop, "music", "Speaker", "Music", 0.8f, 3, true},
      {AudioEventKind::Stop, "hit", "Speaker", "Music", 0.4f, 3, false},
  };
  // A fatal check, because the loop and the lines after it index the recorded events by position.
  ASSERT_EQ(rec.events().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const AudioEvent& e = rec.events()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(e.kind, expected[i].kind);
    EXPECT_EQ(e.clip, expected[i].clip);
    EXPECT_EQ(e.object, expected[i].object);
    EXPECT_EQ(e.group, expected[i].group);
    EXPECT_FLOAT_EQ(e.volume, expected[i].volume);
    EXPECT_EQ(e.frame, expected[i].frame);
    EXPECT_EQ(e.loop, expected[i].loop);
  }
  EXPECT_EQ(rec.events()[0].position, (Vec3{4, 0, 0}));
  EXPECT_EQ(rec.events()[2].position, (Vec3{1, 2, 3}));
  EXPECT_FLOAT_EQ(rec.events()[2].spatialBlend, 1.0f);
  EXPECT_FALSE(src.isPlaying());
}

TEST_F(AudioTest, OneShotsEndOnTimeAndPointSoundsTakeTheirObjectAlong) {
  AudioSource& src = makeSource();
  src.playOneShot(hit);
  GameObject* point = playClipAtPoint(engine, hit, {0, 0, 0});
  ASSERT_NE(point, nullptr);
  EXPECT_TRUE(src.isPlaying());

  // The clip fills five engine frames, so after four both sounds must still be on, with the point
  // sound's object still in the scene.
  frames(4);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_NE(engine.find("One shot audio"), nullptr);
  EXPECT_EQ(rec.count(AudioEventKind::Ended), 0u);

  frames(1);  // the fifth frame plays the last samples
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(engine.find("One shot audio"), nullptr);
  // Fatal for the sake of the index in the next line. Both ends count: the one-shot of the
  // ordinary source and the point sound, each in frame 5.
  ASSERT_EQ(rec.count(AudioEventKind::Ended, "hit"), 2u);
  EXPECT_EQ(rec.events(AudioEventKind::Ended)[0].frame, 5);
  EXPECT_NE(engine.find("Speaker"), nullptr);  // an ordinary source stays
  EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioTest, LoopsPlayOnUntilStoppedAndThenFallSilent) {
  AudioSource& src = makeSource();
  src.clip = music;
  src.loop = true;
  src.play();
  frames(30);  // ten times round
  EXPECT_TRUE(src.isPlaying());
  EXPECT_EQ(rec.count(AudioEventKind::Ended), 0u);
  EXPECT_FLOAT_EQ(lastSample().first, 0.25f);

  src.stop();
  EXPECT_FALSE(src.isPlaying());
  // isPlaying is false as soon as stop returns, but the mixer still needs a moment to fade the
  // voice. One engine frame is enough for its last sample to be zero.
  frames(1);
  EXPECT_EQ(lastSample(), (std::pair{0.0f, 0.0f}));

  src.loop = false;  // a plain play of the same clip ends by itself
  src.play();
  frames(3);
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(rec.count(AudioEventKind::Ended, "music"), 1u);
}

// Both voices start at frame 0 and last five frames. The main voice restarts at frame 3, so the
// one-shot ends at frame 5 and the main voice at frame 8. The replaced voice leaves neither an
// Ended nor a Stop event, which is why exactly one Ended is counted at frame 5.
TEST_F(AudioTest, PlayStartsTheMainVoiceOverButLeavesOneShotsAlone) {
  AudioSource& src = makeSource();
  src.clip = hit;
  src.playOneShot(hit);
  src.play();
  frames(3);
  src.play();  // the main voice starts again; the one-shot runs on
  frames(2);
  EXPECT_EQ(rec.count(AudioEventKind::Ended), 1u);
  EXPECT_TRUE(src.isPlaying());
  frames(3);
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(rec.count(AudioEventKind::Stop), 0u);  // a restart is no stop
}

TEST_F(AudioTest, DisablingDeactivatingOrDestroyingASourceSilencesIt) {
  AudioSource& a = makeSource("A");
  AudioSource& b = makeSource("B");
  AudioSource& c = makeSource("C");
  for (AudioSource* s : {&a, &b, &c}) {
    s->clip = music;
    s->loop = true;
    s->play();
  }
  frames(1);
  a.setEnabled(false);
  b.gameObject().setActive(false);
  // Destruction waits for the end of the frame, so c must not be used once the frames below have
  // run.
  engine.destroy(c.gameObject());
  frames(2);  // c goes at the end of the first, and is faded out in the second
  EXPECT_EQ(rec.count(AudioEventKind::Stop, "music"), 3u);
  EXPECT_EQ(audio.voiceCount(), 0u);
  EXPECT_EQ(lastSample(), (std::pair{0.0f, 0.0f}));

  test::LogCapture log;
  a.play();
  EXPECT_TRUE(log.has(LogLevel::Warning, "AudioSource on A cannot play: it is disabled or inactive"));
  // The refused play adds no event: the count is still the three plays from the start of the test.
  EXPECT_EQ(rec.count(AudioEventKind::Play), 3u);

  a.playOnAwake = true;
  // The voice starts inside setEnabled; no frame is run before isPlaying is checked.
  a.setEnabled(true);  // enabling plays it again
  EXPECT_TRUE(a.isPlaying());
}

TEST_F(AudioTest, PlayingVoicesFollowTheSourceVolumeAndMute) {
  // The shared source of the effects sets its volume right after a one-shot starts; the
  // one-shot must follow.
  AudioSource& src = makeSource();
  // Sixty frames long, so the sound cannot run out during the two frames of this test and be
  // mistaken for a muted one.
  auto longHit = constantClip("long", 0.5f, 60 * kFrameSamples);
  src.playOneShot(longHit, 1.0f);
  src.volume = 0.5f;
  frames(1);
  // 0.5 * 1.0 * 0.5 = 0.25. The volume is applied to the voice as it plays, not frozen when the
  // one-shot starts, and the glide to it is over by the end of the frame.
  EXPECT_FLOAT_EQ(lastSample().first, 0.25f);
  src.mute = true;
  frames(1);
  EXPECT_EQ(lastSample().first, 0.0f);
  // Mute only takes the level to zero. The voice keeps its place and goes on, so it can be heard
  // again from where it would have been.
  EXPECT_TRUE(src.isPlaying());
}

TEST_F(AudioTest, OutputGroupsMuteAndScaleTheirSources) {
  AudioSource& m = makeSource("M");
  m.outputGroup = std::string(AudioSystem::kMusicGroup);
  AudioSource& s = makeSource("S");
  s.outputGroup = std::string(AudioSystem::kSfxGroup);
  auto longClip = constantClip("long", 0.25f, 120 * kFrameSamples);
  m.clip = longClip;
  s.clip = longClip;
  m.play();
  s.play();

  struct Step {
    std::string_view group;
    bool mute;
    float volume;
    float expected;  // the mix after the change
  };
  // The steps build on each other. Two voices of 0.25 give 0.5; muting Music leaves 0.25; halving
  // SFX gives 0.125; Music back adds 0.25 for 0.375; the master halves that to 0.1875.
  const std::vector<Step> steps = {
      {"", false, 1.0f, 0.5f},
      {"Music", true, 1.0f, 0.25f},
      {"SFX", false, 0.5f, 0.125f},
      {"Music", false, 1.0f, 0.375f},
      {"", false, 0.5f, 0.1875f},  // the master
  };
  for (const Step& step : steps) {
    // The master rows name no group and have only a volume, so the mute call is skipped for them.
    if (!step.group.empty()) audio.setGroupMuted(step.group, step.mute);
    audio.setGroupVolume(step.group, step.volume);
    frames(1);
    EXPECT_FLOAT_EQ(lastSample().first, step.expected) << step.group;
  }
  EXPECT_FALSE(audio.groupMuted("Music"));
  EXPECT_FLOAT_EQ(audio.groupVolume("SFX"), 0.5f);
  EXPECT_FLOAT_EQ(audio.masterVolume(), 0.5f);
  EXPECT_EQ(rec.count(AudioEventKind::Play), 2u);  // muted or not, both were played
}

TEST_F(AudioTest, TheBackgroundHoldsEverySound) {
  AudioSource& src = makeSource();
  src.playOneShot(hit);
  frames(2);
  engine.setApplicationPaused(true);
  frames(20);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_EQ(lastSample(), (std::pair{0.0f, 0.0f}));
  engine.setApplicationPaused(false);
  frames(3);
  EXPECT_FALSE(src.isPlaying());
  // Frames are counted on while the sounds are held: 2 played, 20 in the background and 3 played
  // make 25, although the clip itself lasted only five.
  EXPECT_EQ(rec.events(AudioEventKind::Ended).at(0).frame, 25);
}

TEST_F(AudioTest, ClipsAreFoundByName) {
  EXPECT_EQ(findAudioClip(engine, "hit"), hit);
  test::LogCapture log;
  // An unknown name is not fatal: the caller gets a null clip and a warning that names it, and has
  // to cope with the null.
  EXPECT_EQ(findAudioClip(engine, "nope"), nullptr);
  EXPECT_TRUE(log.has(LogLevel::Warning, "No audio clip named \"nope\""));
}

// ---------------------------------------------------------------------------------------------
// Spatial sound

TEST(AudioSpatial, RolloffIsFullUpCloseAndNeverRisesWithDistance) {
  for (AudioRolloff mode : {AudioRolloff::Logarithmic, AudioRolloff::Linear}) {
    // Starting from 1 also caps the first gain, so the falling order keeps the whole curve within
    // 0 to 1.
    float previous = 1.0f;
    for (float d = 0; d <= 1200; d += 0.25f) {
      const float g = rolloffGain(mode, d, 4, 500);
      ASSERT_LE(g, previous) << "distance " << d;
      ASSERT_GE(g, 0.0f);
      previous = g;
    }
  }
  struct Case {
    AudioRolloff mode;
    float distance, expected;
  };
  // With a minimum of 4 and a maximum of 500, the logarithmic curve is 4 / distance: 0.5 at 8. It
  // stops falling at the maximum, so 900 still gives 4 / 500 = 0.008. The linear one runs from 1
  // at 4 to 0 at 500: at 252 it is 248 / 496 = 0.5, and beyond 500 it is silent.
  for (Case c : {Case{AudioRolloff::Logarithmic, 3, 1}, Case{AudioRolloff::Logarithmic, 8, 0.5f},
                 Case{AudioRolloff::Logarithmic, 900, 4.0f / 500}, Case{AudioRolloff::Linear, 4, 1},
                 Case{AudioRolloff::Linear, 252, 0.5f}, Case{AudioRolloff::Linear, 600, 0}})
    EXPECT_FLOAT_EQ(rolloffGain(c.mode, c.distance, 4, 500), c.expected) << c.distance;
}

TEST_F(AudioTest, ThreeDSourcesFadeWithDistanceFromTheListener) {
  engine.createObject("Camera").addComponent<AudioListener>();
  auto longClip = constantClip("long", 0.5f, 600 * kFrameSamples);
  float previous = 1.0f;
  for (float d : {0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f}) {
    AudioSource& src = makeSource("At", {0, 0, d});  // straight ahead: no pan
    src.spatialBlend = 1.0f;
    src.playOneShot(longClip);
    frames(1);
    const float level = lastSample().first;
    EXPECT_NEAR(level, 0.5f * rolloffGain(AudioRolloff::Logarithmic, d, 1, 500), 1e-6f) << d;
    // The distances 0.5 and 1 both lie within the minimum distance of 1 and give the same level,
    // hence the small slack. From there on each doubling halves the level; at 8 it is 0.5 / 8 =
    // 0.0625.
    EXPECT_LT(level, previous + 1e-7f) << d;
    previous = level;
    // The long clip would otherwise sound on and add to the next distance. Its fade falls in the
    // next frame, whose last sample is the one read.
    src.stop();
  }
  // A 2D source does not care where it is.
  AudioSource& flat = makeSource("Flat", {0, 0, 16});
  flat.playOneShot(longClip);
  frames(1);
  EXPECT_FLOAT_EQ(lastSample().first, 0.5f);
}

TEST_F(AudioTest, ThreeDSourcesSitOnTheListenersSides) {
  GameObject& camera = engine.createObject("Camera");
  camera.addComponent<AudioListener>();
  AudioSource& src = makeSource("Right of world", {5, 0, 0});
  src.spatialBlend = 1.0f;
  // The source is 5 away, inside the minimum distance, so the rolloff gain is 1 and the right
  // channel must carry the full 0.5.
  src.minDistance = 10.0f;  // no fading, only the side
  src.playOneShot(constantClip("long", 0.5f, 600 * kFrameSamples));
  frames(1);
  auto [left, right] = lastSample();
  EXPECT_LT(left, right);
  EXPECT_FLOAT_EQ(right, 0.5f);

  // Turned half round (as the fight's camera is), world +x is on the listener's left.
  camera.transform().setRotation(Quat::axisAngle(Vec3::up(), 180));
  // The voice is already running and is not started again; its pan is worked out anew as the
  // listener turns.
  frames(1);
  std::tie(left, right) = lastSample();
  EXPECT_GT(left, right);

  // Without a listener a 3D source is heard as 2D.
  camera.setActive(false);
  frames(1);
  EXPECT_EQ(lastSample(), (std::pair{0.5f, 0.5f}));
}

// ---------------------------------------------------------------------------------------------
// Recipes

std::string soundsDir() { return std::string(QOVLAN_CONTENT_DIR) + "/sounds"; }

/// The content's clips, made once for all the tests that look at them.
const std::map<std::string, AudioClipPtr>& contentClips() {
  // Built on the first call and kept for the rest of the run. A recipe that fails to load is
  // simply absent, and of two clips with one name the later replaces the earlier, so either shows
  // as a wrong size in the test below.
  static const std::map<std::string, AudioClipPtr> clips = [] {
    std::map<std::string, AudioClipPtr> m;
    for (auto& c : loadSoundRecipes(soundsDir())) m[c->name()] = c;
    return m;
  }();
  return clips;
}

// Zero counts as positive, so a wave touching zero from above adds no crossing. A tone crosses
// twice per cycle: one second of 440 Hz gives about 880.
size_t zeroCrossings(std::span<const float> s) {
  size_t n = 0;
  for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}

TEST(AudioRecipes, EveryClipTheGameNamesLoadsNonSilentAndOfSaneLength) {
  struct Expected {
    const char* name;
    float minSeconds, maxSeconds;
    bool loops;
  };
  const std::vector<Expected> expected = {
      {"punch_hit_1", 0.05f, 0.6f, false}, {"punch_hit_2", 0.05f, 0.6f, false}, {"kick_hit_1", 0.05f, 0.8f, false},
      {"kick_hit_2", 0.05f, 0.8f, false},  {"ground_hit", 0.1f, 1.0f, false},   {"whoosh_1", 0.1f, 0.6f, false},
      {"whoosh_2", 0.1f, 0.8f, false},     {"block", 0.05f, 0.6f, false},       {"drop", 0.1f, 1.0f, false},
      {"footstep_1", 0.03f, 0.3f, false},  {"footstep_2", 0.03f, 0.3f, false},  {"jump", 0.05f, 0.5f, false},
      {"death", 0.4f, 2.0f, false},        {"button", 0.02f, 0.3f, false},      {"win_jingle", 1.0f, 5.0f, false},
      {"lose_jingle", 1.0f, 5.0f, false},  {"music_menu", 4.0f, 30.0f, true},   {"music_battle", 4.0f, 30.0f, true},
      {"crate_break", 0.1f, 1.0f, false},  {"pot_break", 0.1f, 1.0f, false},    {"wood_snap", 0.05f, 0.6f, false},
      {"torch_out", 0.2f, 1.0f, false},    {"pickup", 0.1f, 0.6f, false},       {"heal", 0.2f, 1.0f, false},
  };
  const auto& clips = contentClips();
  // The count catches clips missing from the list, and the loop below catches listed names that
  // did not load. Both are needed, since one of each would leave the sizes equal.
  EXPECT_EQ(clips.size(), expected.size()) << "a recipe was added or failed: list it here";
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    auto it = clips.find(e.name);
    ASSERT_NE(it, clips.end());
    const AudioClip& c = *it->second;
    EXPECT_TRUE(c.sampleRate() == 44100 || c.sampleRate() == 48000);
    EXPECT_GE(c.length(), e.minSeconds);
    EXPECT_LE(c.length(), e.maxSeconds);
    const auto s = c.samples();
    double peak = 0, energy = 0, sum = 0;
    for (float x : s) {
      // Checked before the sums because std::max(peak, NaN) returns the old peak, so a NaN would
      // not show in the peak.
      ASSERT_TRUE(std::isfinite(x));
      peak = std::max(peak, static_cast<double>(std::abs(x)));
      energy += static_cast<double>(x) * x;
      sum += x;
    }
    const double n = static_cast<double>(s.size());
    EXPECT_GT(peak, 0.3);
    EXPECT_LE(peak, 1.0);
    EXPECT_GT(std::sqrt(energy / n), 0.02);  // loud enough to hear over a fight
    EXPECT_LT(std::abs(sum / n), 0.02);      // no offset that thumps when it starts
    // Loops are exempt: they need not begin and end at zero, only join up, which the next test
    // checks.
    if (!e.loops) {
      EXPECT_LT(std::abs(s.front()), 0.01f) << "clicks at the start";
      EXPECT_LT(std::abs(s.back()), 0.01f) << "clicks at the end";
    }
  }
}

TEST(AudioRecipes, MusicLoopsAreWholeBarsWithoutASeam) {
  struct Loop {
    const char* name;
    double seconds;
  };
  // Both loops are 16 beats long: 16 * 60 / 96 = 10 s and 16 * 60 / 132 = 7.27 s. The second is no
  // whole number of samples, about 320727.27 at 44100 Hz, so the expected length is rounded.
  for (Loop l : {Loop{"music_menu", 16 * 60.0 / 96}, Loop{"music_battle", 16 * 60.0 / 132}}) {
    SCOPED_TRACE(l.name);
    const auto& clips = contentClips();
    ASSERT_TRUE(clips.count(l.name));
    const AudioClip& c = *clips.at(l.name);
    EXPECT_EQ(c.frames(), static_cast<size_t>(std::lround(l.seconds * c.sampleRate())));
    // The jump from the last sample to the first is no bigger than the music's own steps.
    const auto s = c.samples();
    double steps = 0;
    for (size_t i = 1; i < s.size(); ++i) steps += std::pow(s[i] - s[i - 1], 2);
    // The root mean square of the steps between neighbouring samples. It scales the seam check to
    // the music itself, so a loud or bright piece is allowed a larger jump than a quiet one.
    const double typicalStep = std::sqrt(steps / static_cast<double>(s.size() - 1));
    EXPECT_LT(std::abs(s.back() - s.front()), 4 * typicalStep);
  }
}

// ---------------------------------------------------------------------------------------------
// The synthesiser

AudioClipPtr synth(std::string_view recipe) {
  std::string error;
  AudioClipPtr clip = synthesizeClip("test", recipe, error);
  // A failure here is reported with the synthesiser's reason but does not end the calling test, so
  // callers check for null themselves before using the clip.
  EXPECT_NE(clip, nullptr) << error;
  return clip;
}

TEST(AudioSynth, NotesPlayAtTheirPitch) {
  struct Case {
    const char* note;
    double hz;
  };
  // The named notes follow equal temperament from A4 = 440: C#5 is four semitones up, 440 *
  // 2^(4/12) = 554.37. The instrument gives no frequency, and the note "-" then sounds at 440.
  for (Case c : {Case{"A4", 440}, Case{"A3", 220}, Case{"C#5", 554.37}, Case{"Bb2", 116.54}, Case{"-", 440}}) {
    SCOPED_TRACE(c.note);
    const std::string pitch = "\"" + std::string(c.note) + "\"";
    // One beat at tempo 60 makes the clip one second long, so half its zero crossings is the pitch
    // in Hz. Without attack or release the tone fills the whole second.
    auto clip = synth(R"({"tempo": 60, "bars": 1, "beatsPerBar": 1, "loop": true, "tracks": [{"instrument":
        [{"wave": "sine", "attack": 0, "sustain": 1, "release": 0}], "notes": [[)" + pitch + R"(, 0, 1]]}]})");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(static_cast<double>(zeroCrossings(clip->samples())) / 2, c.hz, 1.5);
  }
}

TEST(AudioSynth, SweepsAndFiltersShapeTheSound) {
  // Compares pitch over time by counting crossings in one quarter of the clip; samples left over
  // by the division by 4 are ignored.
  auto quarterCrossings = [](const AudioClip& c, int quarter) {
    const auto s = c.samples();
    const size_t q = s.size() / 4;
    return zeroCrossings(s.subspan(q * static_cast<size_t>(quarter), q));
  };
  auto sweep = synth(R"({"length": 1, "peak": 0.5, "layers": [{"wave": "sine", "freq": 2000, "freqEnd": 200,
      "attack": 0.01, "sustain": 1, "release": 0.01}]})");
  ASSERT_NE(sweep, nullptr);
  // Even a straight glide from 2000 to 200 Hz averages 1775 Hz in the first quarter and 425 Hz in
  // the last, more than four times as much, so a factor of 3 leaves room for the shape of the
  // sweep.
  EXPECT_GT(quarterCrossings(*sweep, 0), 3 * quarterCrossings(*sweep, 3));

  auto raw = synth(R"({"length": 0.5, "layers": [{"wave": "noise", "sustain": 1}]})");
  auto low = synth(R"({"length": 0.5, "layers": [{"wave": "noise", "sustain": 1,
      "filter": {"type": "lowpass", "cutoff": 400}}]})");
  auto high = synth(R"({"length": 0.5, "layers": [{"wave": "noise", "sustain": 1,
      "filter": {"type": "highpass", "cutoff": 8000}}]})");
  ASSERT_TRUE(raw && low && high);
  // Noise has no pitch, but its crossings show which frequencies dominate: a lowpass removes the
  // quick sign changes, and a highpass removes the slow drifts that keep neighbouring samples on
  // one side of zero.
  EXPECT_LT(zeroCrossings(low->samples()) * 5, zeroCrossings(raw->samples()));
  EXPECT_GT(zeroCrossings(high->samples()), zeroCrossings(raw->samples()));
}

TEST(AudioSynth, EnvelopeShapesTheLevelOverTime) {
  // A square wave stands at plus or minus the envelope's level, so its loudest sample in a short
  // window is that level. With "peak" at 0 the levels reach the samples unscaled, and "curve" 1
  // makes the slopes straight.
  auto clip = synth(R"({"rate": 48000, "length": 1, "peak": 0, "layers": [{"wave": "square", "freq": 100,
      "attack": 0.1, "decay": 0.2, "sustain": 0.5, "length": 0.6, "release": 0.2, "curve": 1}]})");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->sampleRate(), 48000);
  EXPECT_EQ(clip->frames(), 48000u);
  auto levelAt = [&](double t) {  // the loudest sample of the millisecond around t
    const auto s = clip->samples();
    // The window is 48 samples, 1 ms at this rate, centred on t. For t below 0.5 ms the unsigned
    // subtraction would wrap round, so the times used must stay clear of both ends of the clip.
    const size_t from = static_cast<size_t>(t * 48000) - 24;
    float m = 0;
    for (size_t i = from; i < from + 48; ++i) m = std::max(m, std::abs(s[i]));
    return m;
  };
  // Apart from the hold at 0.45 s and the silence at 0.9 s, the times sit midway along a slope:
  // 0.05 s is half of the attack, 0.2 s lies between 1 and 0.5, and 0.7 s is halfway through the
  // release from 0.5 to 0.
  struct Case {
    double t;
    float level;
  };
  // attack to 1 at 0.1 s, straight down to 0.5 by 0.3 s, held to 0.6 s, gone by 0.8 s
  for (Case c : {Case{0.05, 0.5f}, Case{0.2, 0.75f}, Case{0.45, 0.5f}, Case{0.7, 0.25f}, Case{0.9, 0.0f}})
    EXPECT_NEAR(levelAt(c.t), c.level, 0.04f) << c.t;
}

TEST(AudioSynth, ALoopCarriesWhatRingsPastItsEndToItsStart) {
  // One second, with a note in its last tenth that rings on for half a second.
  const std::string tail = R"({"tempo": 60, "bars": 1, "beatsPerBar": 1, "loop": LOOP, "tracks": [{"instrument":
      [{"wave": "sine", "attack": 0.001, "decay": 0.5, "curve": 1}], "notes": [["A4", 0.9, 0.6]]}]})";
  // The two recipes differ only in the loop flag, so any difference at the start comes from the
  // wrap. The 4 is the length of the placeholder LOOP.
  auto looped = synth(std::string(tail).replace(tail.find("LOOP"), 4, "true"));
  auto cut = synth(std::string(tail).replace(tail.find("LOOP"), 4, "false"));
  ASSERT_TRUE(looped && cut);
  // The ringing note does not lengthen a loop. What lies past sample 44100 is added to the
  // beginning instead, which keeps the loop to its whole beat.
  ASSERT_EQ(looped->frames(), 44100u);
  auto peakOf = [](std::span<const float> s) {
    float m = 0;
    for (float x : s) m = std::max(m, std::abs(x));
    return m;
  };
  EXPECT_GT(peakOf(looped->samples().subspan(0, 4410)), 0.3f);  // 0.1 s after the seam
  // Without looping nothing sounds before the note at 0.9 s, so the first 0.1 s must be exact
  // silence.
  EXPECT_EQ(peakOf(cut->samples().subspan(0, 4410)), 0.0f);
}

TEST(AudioSynth, TheSameRecipeGivesTheSameSamples) {
  const char* recipe = R"({"length": 0.2, "layers": [{"wave": "noise", "decay": 0.2}]})";
  auto a = synth(recipe), b = synth(recipe);
  ASSERT_TRUE(a && b);
  // The samples are compared exactly, which for noise means that the random sequence is the same
  // on each call. std::equal takes its length from a, so it relies on both clips having the same
  // number of frames.
  EXPECT_TRUE(std::equal(a->samples().begin(), a->samples().end(), b->samples().begin()));
}

TEST(AudioSynth, BadRecipesAreRefusedWithAReason) {
  struct Case {
    const char* recipe;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"{", "not valid JSON"},
      {R"({"layers": [{"wave": "sqaure"}]})", "unknown wave \"sqaure\""},
      {R"({"layers": [{"wave": "sine", "frq": 100}]})", "unknown key \"frq\" in a layer"},
      {R"({"rate": 22050, "layers": [{"wave": "sine"}]})", "\"rate\" must be 44100 or 48000"},
      {R"({"layers": []})", "\"layers\" must be a list of layers"},
      {R"({"length": 90, "layers": [{"wave": "sine"}]})", "\"length\" must be between"},
      {R"({"layers": [{"wave": "sine", "filter": {"type": "notch"}}]})", "unknown filter \"notch\""},
      {R"({"tempo": 120, "bars": 1, "tracks": [{"instrument": [{"wave": "sine"}], "notes": [["H4", 0, 1]]}]})",
       "bad note \"H4\""},
      {R"({"tempo": 120, "bars": 1, "tracks": [{"instrument": [{"wave": "sine"}], "notes": [["C4", 0, 0]]}]})",
       "beats > 0"},
      {R"({"tempo": 120, "bars": 1, "tracks": [{"instrument": [{"wave": "sine"}], "notes": [["C4", 0, 1]],
          "repeat": 2}]})", "\"repeat\" needs \"every\""},
      {R"({"layers": [{"wave": "sine"}], "tracks": []})", "either \"layers\" or \"tracks\""},
      {R"({"tempo": 120, "bars": 1, "layers": [{"wave": "sine"}]})", "\"tempo\" belongs to music"},
      {R"({"layers": [{"wave": "sine", "gain": 0}]})", "silent"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so a reason left by the case before cannot satisfy the search.
    std::string error;
    EXPECT_EQ(synthesizeClip("bad", c.recipe, error), nullptr) << c.recipe;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.recipe << " gave: " << error;
  }
}

TEST(AudioSynth, AFolderLoadsItsGoodRecipesAndNamesTheBadOnes) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const fs::path dir = fs::temp_directory_path() / ("qovlan_audio_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Each stream is a temporary, closed at the end of its statement, so the files are complete
  // before loadClips reads them.
  std::ofstream(dir / "b_good.json") << R"({"layers": [{"wave": "sine", "freq": 300}]})";
  std::ofstream(dir / "a_bad.json") << R"({"layers": [{"wave": "pling"}]})";
  std::ofstream(dir / "notes.txt") << "not a recipe";

  Engine engine;
  test::LogCapture log;
  // Only the good recipe counts towards the result. The bad one costs an error but does not keep
  // the rest of the folder from loading, and the text file is passed over without one.
  EXPECT_EQ(AudioSystem::of(engine).loadClips(dir.string(), AudioSystem::ClipSamples::Now), 1);
  EXPECT_TRUE(log.has(LogLevel::Error, "Sound recipe a_bad.json: unknown wave \"pling\""));
  EXPECT_EQ(log.count(LogLevel::Error), 1u);
  AudioClipPtr good = engine.resources().find<AudioClip>("b_good");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->name(), "b_good");
  fs::remove_all(dir);
}

TEST(AudioSynth, WavFilesCarryTheirFormat) {
  const std::string path = (std::filesystem::temp_directory_path() / "qovlan_audio_test.wav").string();
  const std::vector<float> stereo = {0.5f, -0.5f, 0.25f, -0.25f, 1.0f, -1.0f};
  std::string error;
  ASSERT_TRUE(writeWavFile(path, stereo, 2, 44100, error)) << error;
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being read as the declaration of a function.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The numbers are put together byte by byte, low byte first as WAV stores them, so the check
  // does not depend on the machine's byte order. The top byte is made unsigned before the shift,
  // because shifting it as an int could reach the sign bit.
  auto u32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24; };
  auto u16 = [&](size_t at) { return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8); };
  // The 58 bytes of header are the RIFF start (12), the format chunk (26), the frame count chunk
  // (12) and the head of the data chunk (8). Six floats of 4 bytes make the other 24. The offsets
  // below follow from this layout.
  ASSERT_EQ(bytes.size(), 58u + 24u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), bytes.size() - 8);
  EXPECT_EQ(u16(20), 3u);  // float
  EXPECT_EQ(u16(22), 2u);
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u32(46), 3u);  // frames
  EXPECT_EQ(std::string(bytes.begin() + 50, bytes.begin() + 54), "data");
  EXPECT_EQ(u32(54), 24u);
  float first;
  // Offset 58 is not a multiple of 4, so the float is copied out rather than read through a cast
  // pointer, which could be misaligned.
  std::memcpy(&first, &bytes[58], 4);
  EXPECT_EQ(first, 0.5f);
  std::filesystem::remove(path);
  // Three samples cannot be shared out between two channels, and the writer refuses them.
  EXPECT_FALSE(writeWavFile(path, std::vector<float>{1, 2, 3}, 2, 44100, error));  // half a frame
}

}  // namespace
}  // namespace qv
