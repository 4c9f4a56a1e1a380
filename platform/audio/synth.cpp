#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio/synth_recipe.h"
#include "platform/log.h"

namespace qv {
namespace {

using namespace synth_detail;

constexpr double kPi = 3.14159265358979323846;

// --- Rendering --------------------------------------------------------------------------------

/// The envelope of one held layer: attack, decay to the sustain level, held until the gate,
/// then released.
struct Envelope {
  double attack, decay, sustain, release, curve, gate;

  double held(double t) const {
    if (t < attack) return t / attack;
    if (t < attack + decay) return sustain + (1 - sustain) * std::pow(1 - (t - attack) / decay, curve);
    return sustain;
  }
  double at(double t) const {
    if (t < gate) return held(t);
    if (release <= 0) return 0;
    const double r = (t - gate) / release;
    return r >= 1 ? 0 : held(gate) * std::pow(1 - r, curve);
  }
  double duration() const { return gate + release; }
};

/// The state-variable filter in its trapezoidal form: stable while the cutoff moves.
struct Svf {
  double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
  void tune(double cutoff, double q, int rate) {
    const double g = std::tan(kPi * std::clamp(cutoff, 10.0, rate * 0.49) / rate);
    k = 1 / q;
    a1 = 1 / (1 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  double process(double x, FilterType type) {
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    switch (type) {
      case FilterType::Lowpass: return v2;
      case FilterType::Highpass: return x - k * v1 - v2;
      case FilterType::Bandpass: return v1;
      case FilterType::None: break;
    }
    return x;
  }
};

/// Takes the step corner off saw and square waves (less aliasing on high notes).
double polyBlep(double t, double dt) {
  if (dt <= 0) return 0;
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

std::uint32_t hashName(std::string_view s) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : s) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return h;
}

struct LayerRun {
  const LayerSpec* spec;
  double noteFreq;  // the note's pitch, or 440 for effects
  double gate;      // seconds held
  double amp;       // gain × velocity × track gain
  std::uint32_t seed;
  size_t startFrame;
};

/// Adds one layer to the buffer; with `wrap` what runs past the end goes on at the start.
void renderLayer(const LayerRun& run, int rate, bool wrap, std::vector<float>& out) {
  const LayerSpec& l = *run.spec;
  const Envelope env{l.attack, l.decay, l.sustain, l.release, l.curve, run.gate};
  const size_t frames = static_cast<size_t>(std::ceil(env.duration() * rate));
  const size_t n = out.size();
  if (n == 0) return;

  const double f0 = l.freq.value_or(run.noteFreq * l.ratio);
  const double f1 = l.freqEnd.value_or(f0 * l.sweep);
  const double sweepTime = l.sweepTime > 0 ? l.sweepTime : std::max(run.gate, 1.0 / rate);
  const double sweepFrames = sweepTime * rate;
  const double freqStep = std::pow(f1 / f0, 1.0 / sweepFrames);
  const double nyquist = rate * 0.5;

  const FilterSpec& flt = l.filter;
  const double cutoffStep = flt.type == FilterType::None ? 1.0 : std::pow(flt.cutoffEnd / flt.cutoff, 1.0 / sweepFrames);
  double cutoff = flt.cutoff;
  Svf svf;
  if (flt.type != FilterType::None) svf.tune(cutoff, flt.q, rate);

  const double driveNorm = l.drive > 0 ? 1.0 / std::tanh(l.drive) : 1.0;
  std::uint32_t noise = run.seed ? run.seed : 0x9E3779B9u;
  double freq = f0, phase = 0, fmPhase = 0;

  // The envelope is worked out every few samples and followed in straight lines between, but
  // exactly through the attack, where a hit's edge is.
  constexpr size_t kEnvelopeStep = 8;
  const double attackEnd = l.attack + static_cast<double>(kEnvelopeStep) / rate;
  double level = 0, levelStep = 0;
  size_t nextKnot = 0;

  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double dt = std::min(freq, nyquist) / rate;
    if (i == nextKnot) {
      level = env.at(t);
      if (t < attackEnd) {
        levelStep = 0;
        nextKnot = i + 1;
      } else {
        levelStep = (env.at(static_cast<double>(i + kEnvelopeStep) / rate) - level) / kEnvelopeStep;
        nextKnot = i + kEnvelopeStep;
      }
    } else {
      level += levelStep;
    }
    double s = 0;
    if (l.wave == Wave::Noise) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      s = noise / 2147483648.0 - 1.0;
    } else {
      double p = phase;
      if (l.fmIndex > 0) {
        p += l.fmIndex * std::sin(2 * kPi * fmPhase) / (2 * kPi);
        p -= std::floor(p);
      }
      switch (l.wave) {
        case Wave::Sine: s = std::sin(2 * kPi * p); break;
        case Wave::Square: {
          s = (p < l.duty ? 1.0 : -1.0) - (2 * l.duty - 1);  // a pulse other than 0.5 carries DC
          double q = p + 1 - l.duty;
          s += polyBlep(p, dt) - polyBlep(q - std::floor(q), dt);
          break;
        }
        case Wave::Saw: s = 2 * p - 1 - polyBlep(p, dt); break;
        case Wave::Triangle: s = 4 * std::abs(p - 0.5) - 1; break;
        case Wave::Noise: break;
      }
      phase += dt;
      phase -= std::floor(phase);
      if (l.fmIndex > 0) {
        fmPhase += freq * l.fmRatio / rate;
        fmPhase -= std::floor(fmPhase);
      }
    }
    if (flt.type != FilterType::None) {
      s = svf.process(s, flt.type);
      if (static_cast<double>(i) < sweepFrames) {
        cutoff *= cutoffStep;
        if ((i & 15) == 15) svf.tune(cutoff, flt.q, rate);
      }
    }
    s *= level;
    if (l.drive > 0) s = std::tanh(l.drive * s) * driveNorm;
    if (static_cast<double>(i) < sweepFrames) freq *= freqStep;

    size_t at = run.startFrame + i;
    if (at >= n) {
      if (!wrap) break;
      at %= n;
    }
    out[at] += static_cast<float>(s * run.amp);
  }
}

/// Feeds the signal back after `delay`; on a loop the echo of the end rings on at the start.
void applyEcho(std::vector<float>& y, double delay, double feedback, int rate, bool loop) {
  const size_t d = static_cast<size_t>(std::lround(delay * rate));
  const size_t n = y.size();
  if (feedback <= 0 || d == 0 || d >= n) return;
  if (!loop) {
    for (size_t i = d; i < n; ++i) y[i] += static_cast<float>(feedback * y[i - d]);
    return;
  }
  // On a ring the recurrence has no start: go round until the echoes have died away.
  const std::vector<float> dry = y;
  const double echoes = std::log(1e-4) / std::log(feedback);
  const size_t rounds = std::min<size_t>(64, static_cast<size_t>(std::ceil(echoes * static_cast<double>(d) / static_cast<double>(n))) + 1);
  for (size_t r = 0; r < rounds; ++r)
    for (size_t i = 0; i < n; ++i) y[i] = dry[i] + static_cast<float>(feedback * y[(i + n - d) % n]);
}

/// How long a recipe's sound is, in seconds: effects until their last layer has faded (plus
/// the tail) unless they give a length; music exactly its bars (plus the tail when it does not
/// loop).
double secondsOf(const Recipe& r) {
  if (!r.layers.empty()) {
    double lastEnd = 0;
    for (const LayerSpec& l : r.layers) {
      double gate = l.length.value_or(l.sustain > 0 ? std::max(0.0, r.length.value_or(0) - l.start) : l.attack + l.decay);
      lastEnd = std::max(lastEnd, l.start + gate + l.release);
    }
    return r.length.value_or(lastEnd + r.tail);
  }
  return r.bars * r.beatsPerBar * (60.0 / r.tempo) + (r.loop ? 0 : r.tail);
}

size_t framesOf(const Recipe& r) {
  const double seconds = secondsOf(r);
  if (seconds > kMaxSeconds) fail("longer than 60 seconds");
  const size_t frames = static_cast<size_t>(std::lround(seconds * r.rate));
  if (frames == 0) fail("the sound has no length");
  return frames;
}

std::vector<float> render(const std::string& name, const Recipe& r) {
  const int rate = r.rate;
  std::vector<LayerRun> runs;
  const double seconds = secondsOf(r);
  const std::uint32_t base = hashName(name);
  auto seedOf = [&](size_t layer, size_t note, std::uint32_t own) {
    return own ? own : (base ^ static_cast<std::uint32_t>(layer * 0x9E3779B9u) ^ static_cast<std::uint32_t>(note * 0x85EBCA6Bu)) | 1u;
  };

  if (!r.layers.empty()) {
    for (size_t i = 0; i < r.layers.size(); ++i) {
      const LayerSpec& l = r.layers[i];
      double gate = l.length.value_or(l.sustain > 0 ? std::max(0.0, seconds - l.start) : l.attack + l.decay);
      runs.push_back({&l, 440.0, gate, l.gain, seedOf(i, 0, l.seed), static_cast<size_t>(std::lround(l.start * rate))});
    }
  } else {
    const double beat = 60.0 / r.tempo;
    size_t noteIndex = 0;
    for (const TrackSpec& t : r.tracks)
      for (const NoteSpec& note : t.notes) {
        ++noteIndex;
        for (size_t i = 0; i < t.instrument.size(); ++i) {
          const LayerSpec& l = t.instrument[i];
          runs.push_back({&l, note.freq, note.beats * beat, l.gain * note.velocity * t.gain, seedOf(i, noteIndex, l.seed),
                          static_cast<size_t>(std::lround((note.beat * beat + l.start) * rate))});
        }
      }
  }
  const size_t frames = framesOf(r);

  std::vector<float> out(frames, 0.0f);
  for (const LayerRun& run : runs) {
    if (run.startFrame >= frames && !r.loop) continue;
    LayerRun placed = run;
    placed.startFrame = r.loop ? run.startFrame % frames : run.startFrame;
    renderLayer(placed, rate, r.loop, out);
  }
  if (r.echoFeedback > 0) applyEcho(out, r.echoDelay, r.echoFeedback, rate, r.loop);

  float peak = 0;
  for (float s : out) peak = std::max(peak, std::abs(s));
  if (!(peak > 1e-6f)) fail("the sound is silent");
  if (!std::isfinite(peak)) fail("the sound is not finite");
  const float scale = r.peak > 0 ? static_cast<float>(r.peak) / peak : (peak > 1 ? 1 / peak : 1.0f);
  for (float& s : out) s *= scale;
  if (!r.loop) {
    // A cut tail would click: the last few milliseconds always fade out.
    const size_t fade = std::min(frames, static_cast<size_t>(rate / 200));
    for (size_t i = 0; i < fade; ++i) out[frames - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  }
  return out;
}

}  // namespace

bool describeRecipe(std::string_view recipe, int& sampleRate, size_t& frames, std::string& error) {
  try {
    const Recipe r = readRecipe(recipe);
    frames = framesOf(r);
    sampleRate = r.rate;
    return true;
  } catch (const RecipeError& e) {
    error = e.what();
  }
  return false;
}

bool synthesizeSamples(const std::string& name, std::string_view recipe, std::vector<float>& samples,
                       std::string& error) {
  try {
    samples = render(name, readRecipe(recipe));
    return true;
  } catch (const RecipeError& e) {
    error = e.what();
  }
  return false;
}

AudioClipPtr synthesizeClip(std::string name, std::string_view recipe, std::string& error) {
  try {
    Recipe r = readRecipe(recipe);
    std::vector<float> samples = render(name, r);
    return std::make_shared<AudioClip>(std::move(name), r.rate, std::move(samples));
  } catch (const RecipeError& e) {
    error = e.what();
  }
  return nullptr;
}

std::vector<SoundRecipeFile> readSoundRecipeFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
  if (ec) logError("Sound recipes: cannot read " + folder + ": " + ec.message());
  std::sort(files.begin(), files.end());

  std::vector<SoundRecipeFile> out;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      logError("Sound recipe " + file.filename().string() + ": cannot read the file");
      continue;
    }
    std::stringstream text;
    text << in.rdbuf();
    out.push_back({file.stem().string(), file.filename().string(), text.str()});
  }
  return out;
}

std::vector<AudioClipPtr> loadSoundRecipes(const std::string& folder) {
  std::vector<AudioClipPtr> clips;
  for (const SoundRecipeFile& file : readSoundRecipeFiles(folder)) {
    std::string error;
    if (AudioClipPtr clip = synthesizeClip(file.name, file.text, error))
      clips.push_back(std::move(clip));
    else
      logError("Sound recipe " + file.fileName + ": " + error);
  }
  return clips;
}

}  // namespace qv
