// Audio: one device buffer of the mixer with many voices, one headless frame of the audio
// system with moving 3D sources, and synthesising the game's sound recipes at start-up.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"

namespace {

using namespace qv;

AudioClipPtr noiseClip(int rate, size_t frames) {
  std::vector<float> s(frames);
  for (size_t i = 0; i < frames; ++i) s[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
  return std::make_shared<AudioClip>("bench", rate, std::move(s));
}

// The device thread's work: 512 frames (about 11 ms at 48 kHz) with n voices, half of them
// resampled from 44.1 kHz and all of them gliding to a new gain.
void BM_MixerBuffer(benchmark::State& state) {
  const auto voices = static_cast<VoiceId>(state.range(0));
  AudioMixer mixer(48000);
  auto a = noiseClip(48000, 48000 * 4), b = noiseClip(44100, 44100 * 4);
  for (VoiceId id = 1; id <= voices; ++id) {
    VoiceParams p;
    p.loop = true;
    p.gain = 0.1f;
    mixer.start(id, id % 2 ? a : b, p);
  }
  std::vector<float> out(2 * 512);
  float gain = 0.1f;
  for (auto _ : state) {
    gain = gain > 0.15f ? 0.1f : gain + 0.01f;
    for (VoiceId id = 1; id <= voices; ++id) {
      VoiceParams p;
      p.loop = true;
      p.gain = gain;
      mixer.update(id, p);
    }
    mixer.render(out.data(), 512);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 512 * voices);
}
BENCHMARK(BM_MixerBuffer)->Arg(8)->Arg(32)->Arg(64);

// The main thread's work per frame, headless: n looping 3D sources that move every frame, and
// the mix of 1/60 s.
void BM_AudioSystemFrame(benchmark::State& state) {
  const int sources = static_cast<int>(state.range(0));
  Engine engine;
  engine.createObject("Camera").addComponent<AudioListener>();
  auto clip = noiseClip(48000, 48000);
  std::vector<AudioSource*> all;
  for (int i = 0; i < sources; ++i) {
    auto& s = engine.createObject("s" + std::to_string(i)).addComponent<AudioSource>();
    s.clip = clip;
    s.loop = true;
    s.spatialBlend = 1;
    s.play();
    all.push_back(&s);
  }
  float x = 0;
  for (auto _ : state) {
    x += 0.01f;
    for (auto* s : all) s->transform().setPosition({x, 0, 5});
    engine.tick();
  }
}
BENCHMARK(BM_AudioSystemFrame)->Arg(8)->Arg(64);

void BM_SynthesiseContentSounds(benchmark::State& state) {
  for (auto _ : state) {
    auto clips = loadSoundRecipes(std::string(QOVLAN_CONTENT_DIR) + "/sounds");
    benchmark::DoNotOptimize(clips.data());
  }
}
BENCHMARK(BM_SynthesiseContentSounds)->Unit(benchmark::kMillisecond);

}  // namespace
