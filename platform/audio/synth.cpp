#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace qv {
namespace {

using nlohmann::json;

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSeconds = 60.0;

/// A recipe mistake; caught at the top and turned into the error text.
struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& why) { throw RecipeError(why); }

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

struct FilterSpec {
  FilterType type = FilterType::None;
  double cutoff = 1000, cutoffEnd = 0, q = 0.707;
};

struct LayerSpec {
  Wave wave = Wave::Sine;
  std::optional<double> freq, freqEnd, length;
  double ratio = 1, sweep = 1, sweepTime = 0;
  double gain = 1, start = 0;
  double attack = 0.002, decay = 0.2, sustain = 0, release = 0.02, curve = 2;
  FilterSpec filter;
  double fmRatio = 0, fmIndex = 0;
  double drive = 0, duty = 0.5;
  std::uint32_t seed = 0;
};

struct NoteSpec {
  double freq, beat, beats, velocity;
};

struct TrackSpec {
  double gain = 1;
  std::vector<LayerSpec> instrument;
  std::vector<NoteSpec> notes;
};

struct Recipe {
  int rate = 44100;
  std::optional<double> length;
  double peak = 0.9, tail = 0;
  bool loop = false;
  double echoDelay = 0, echoFeedback = 0;
  std::vector<LayerSpec> layers;
  double tempo = 0;
  int bars = 0, beatsPerBar = 4;
  std::vector<TrackSpec> tracks;
};

// --- Reading ----------------------------------------------------------------------------------

void onlyKeys(const json& obj, const char* what, std::initializer_list<const char*> keys) {
  if (!obj.is_object()) fail(std::string(what) + " must be an object");
  for (auto& [key, value] : obj.items()) {
    bool known = std::any_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
    if (!known) fail(std::string("unknown key \"") + key + "\" in " + what);
  }
}

double number(const json& obj, const char* key, double def, double lo, double hi) {
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  if (!it->is_number()) fail(std::string("\"") + key + "\" must be a number");
  double v = it->get<double>();
  if (!std::isfinite(v) || v < lo || v > hi) {
    std::ostringstream s;
    s << "\"" << key << "\" must be between " << lo << " and " << hi;
    fail(s.str());
  }
  return v;
}

std::optional<double> optionalNumber(const json& obj, const char* key, double lo, double hi) {
  if (!obj.contains(key)) return std::nullopt;
  return number(obj, key, 0, lo, hi);
}

Wave waveOf(const std::string& name) {
  if (name == "sine") return Wave::Sine;
  if (name == "square") return Wave::Square;
  if (name == "saw") return Wave::Saw;
  if (name == "triangle") return Wave::Triangle;
  if (name == "noise") return Wave::Noise;
  fail("unknown wave \"" + name + "\"");
}

/// "A4" is 440 Hz; sharps with '#', flats with 'b'; octaves -1..9.
double noteFrequency(const json& pitch) {
  if (pitch.is_number()) {
    double hz = pitch.get<double>();
    if (!(hz > 0 && hz < 20000)) fail("a note's frequency must be between 0 and 20000 Hz");
    return hz;
  }
  if (!pitch.is_string()) fail("a note's pitch must be a name or a number");
  const std::string name = pitch.get<std::string>();
  if (name == "-") return 440.0;
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  size_t i = 0;
  auto bad = [&]() -> double { fail("bad note \"" + name + "\""); };
  if (name.empty() || name[0] < 'A' || name[0] > 'G') return bad();
  int semitone = kSemitone[name[0] - 'A'];
  ++i;
  if (i < name.size() && (name[i] == '#' || name[i] == 'b')) semitone += name[i++] == '#' ? 1 : -1;
  if (i >= name.size()) return bad();
  int octave = 0;
  try {
    size_t used = 0;
    octave = std::stoi(name.substr(i), &used);
    if (i + used != name.size()) return bad();
  } catch (const std::exception&) {
    return bad();
  }
  if (octave < -1 || octave > 9) return bad();
  const int midi = 12 * (octave + 1) + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

LayerSpec readLayer(const json& j, int rate) {
  onlyKeys(j, "a layer",
           {"wave", "freq", "freqEnd", "ratio", "sweep", "sweepTime", "gain", "start", "length", "attack", "decay",
            "sustain", "release", "curve", "filter", "fm", "drive", "duty", "seed", "about"});
  LayerSpec l;
  auto wave = j.find("wave");
  if (wave == j.end() || !wave->is_string()) fail("a layer needs a \"wave\"");
  l.wave = waveOf(wave->get<std::string>());
  const double nyquist = rate / 2.0;
  l.freq = optionalNumber(j, "freq", 1, nyquist);
  l.freqEnd = optionalNumber(j, "freqEnd", 1, nyquist);
  l.ratio = number(j, "ratio", 1, 0.01, 64);
  l.sweep = number(j, "sweep", 1, 0.01, 64);
  l.sweepTime = number(j, "sweepTime", 0, 0, kMaxSeconds);
  l.gain = number(j, "gain", 1, 0, 16);
  l.start = number(j, "start", 0, 0, kMaxSeconds);
  l.length = optionalNumber(j, "length", 0, kMaxSeconds);
  l.attack = number(j, "attack", l.attack, 0, kMaxSeconds);
  l.decay = number(j, "decay", l.decay, 0, kMaxSeconds);
  l.sustain = number(j, "sustain", 0, 0, 1);
  l.release = number(j, "release", l.release, 0, kMaxSeconds);
  l.curve = number(j, "curve", l.curve, 0.1, 16);
  l.drive = number(j, "drive", 0, 0, 50);
  l.duty = number(j, "duty", 0.5, 0.01, 0.99);
  l.seed = static_cast<std::uint32_t>(number(j, "seed", 0, 0, 4294967295.0));
  if (auto f = j.find("filter"); f != j.end()) {
    onlyKeys(*f, "a filter", {"type", "cutoff", "cutoffEnd", "q"});
    auto type = f->find("type");
    if (type == f->end() || !type->is_string()) fail("a filter needs a \"type\"");
    const std::string t = type->get<std::string>();
    if (t == "lowpass")
      l.filter.type = FilterType::Lowpass;
    else if (t == "highpass")
      l.filter.type = FilterType::Highpass;
    else if (t == "bandpass")
      l.filter.type = FilterType::Bandpass;
    else
      fail("unknown filter \"" + t + "\"");
    l.filter.cutoff = number(*f, "cutoff", 1000, 10, nyquist);
    l.filter.cutoffEnd = number(*f, "cutoffEnd", l.filter.cutoff, 10, nyquist);
    l.filter.q = number(*f, "q", 0.707, 0.1, 30);
  }
  if (auto fm = j.find("fm"); fm != j.end()) {
    onlyKeys(*fm, "fm", {"ratio", "index"});
    l.fmRatio = number(*fm, "ratio", 1, 0.01, 64);
    l.fmIndex = number(*fm, "index", 1, 0, 64);
  }
  return l;
}

std::vector<LayerSpec> readLayers(const json& j, const char* what, int rate) {
  if (!j.is_array() || j.empty()) fail(std::string(what) + " must be a list of layers");
  std::vector<LayerSpec> layers;
  for (const auto& l : j) layers.push_back(readLayer(l, rate));
  return layers;
}

TrackSpec readTrack(const json& j, int rate) {
  onlyKeys(j, "a track", {"gain", "instrument", "notes", "repeat", "every", "about"});
  TrackSpec t;
  t.gain = number(j, "gain", 1, 0, 16);
  if (!j.contains("instrument")) fail("a track needs an \"instrument\"");
  t.instrument = readLayers(j["instrument"], "\"instrument\"", rate);
  auto notes = j.find("notes");
  if (notes == j.end() || !notes->is_array() || notes->empty()) fail("a track needs \"notes\"");
  const int repeat = static_cast<int>(number(j, "repeat", 1, 1, 256));
  const double every = number(j, "every", 0, 0, 4096);
  if (repeat > 1 && every <= 0) fail("\"repeat\" needs \"every\"");
  std::vector<NoteSpec> once;
  for (const auto& n : *notes) {
    if (!n.is_array() || n.size() < 3 || n.size() > 4) fail("a note is [pitch, beat, beats] or [pitch, beat, beats, velocity]");
    for (size_t k = 1; k < n.size(); ++k)
      if (!n[k].is_number()) fail("a note's beat, beats and velocity are numbers");
    NoteSpec note{noteFrequency(n[0]), n[1].get<double>(), n[2].get<double>(), n.size() == 4 ? n[3].get<double>() : 1.0};
    if (!(note.beat >= 0) || !(note.beats > 0) || !(note.velocity >= 0)) fail("a note needs beat >= 0, beats > 0, velocity >= 0");
    once.push_back(note);
  }
  for (int r = 0; r < repeat; ++r)
    for (NoteSpec n : once) {
      n.beat += r * every;
      t.notes.push_back(n);
    }
  return t;
}

Recipe readRecipe(std::string_view text) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) fail("not valid JSON");
  onlyKeys(j, "the recipe",
           {"rate", "length", "peak", "loop", "tail", "echo", "layers", "tempo", "bars", "beatsPerBar", "tracks", "about"});
  Recipe r;
  r.rate = static_cast<int>(number(j, "rate", 44100, 0, 1e6));
  if (r.rate != 44100 && r.rate != 48000) fail("\"rate\" must be 44100 or 48000");
  r.length = optionalNumber(j, "length", 0.001, kMaxSeconds);
  r.peak = number(j, "peak", 0.9, 0, 1);
  r.tail = number(j, "tail", 0, 0, kMaxSeconds);
  if (auto loop = j.find("loop"); loop != j.end()) {
    if (!loop->is_boolean()) fail("\"loop\" must be true or false");
    r.loop = loop->get<bool>();
  }
  if (auto echo = j.find("echo"); echo != j.end()) {
    onlyKeys(*echo, "echo", {"delay", "feedback"});
    r.echoDelay = number(*echo, "delay", 0.1, 0.001, 5);
    r.echoFeedback = number(*echo, "feedback", 0.3, 0, 0.95);
  }
  const bool hasLayers = j.contains("layers"), hasTracks = j.contains("tracks");
  if (hasLayers == hasTracks) fail("a recipe has either \"layers\" or \"tracks\"");
  if (hasLayers) {
    for (const char* key : {"tempo", "bars", "beatsPerBar"})
      if (j.contains(key)) fail(std::string("\"") + key + "\" belongs to music (\"tracks\")");
    r.layers = readLayers(j["layers"], "\"layers\"", r.rate);
  } else {
    if (j.contains("length")) fail("the length of music comes from its tempo and bars");
    r.tempo = number(j, "tempo", 0, 20, 400);
    if (r.tempo <= 0) fail("music needs a \"tempo\"");
    r.bars = static_cast<int>(number(j, "bars", 0, 1, 64));
    if (r.bars <= 0) fail("music needs \"bars\"");
    r.beatsPerBar = static_cast<int>(number(j, "beatsPerBar", 4, 1, 16));
    auto tracks = j.find("tracks");
    if (!tracks->is_array() || tracks->empty()) fail("\"tracks\" must be a list of tracks");
    for (const auto& t : *tracks) r.tracks.push_back(readTrack(t, r.rate));
  }
  return r;
}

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

std::vector<float> render(const std::string& name, const Recipe& r) {
  const int rate = r.rate;
  std::vector<LayerRun> runs;
  double seconds = 0;
  const std::uint32_t base = hashName(name);
  auto seedOf = [&](size_t layer, size_t note, std::uint32_t own) {
    return own ? own : (base ^ static_cast<std::uint32_t>(layer * 0x9E3779B9u) ^ static_cast<std::uint32_t>(note * 0x85EBCA6Bu)) | 1u;
  };

  if (!r.layers.empty()) {
    double lastEnd = 0;
    for (const LayerSpec& l : r.layers) {
      double gate = l.length.value_or(l.sustain > 0 ? std::max(0.0, r.length.value_or(0) - l.start) : l.attack + l.decay);
      lastEnd = std::max(lastEnd, l.start + gate + l.release);
    }
    seconds = r.length.value_or(lastEnd + r.tail);
    for (size_t i = 0; i < r.layers.size(); ++i) {
      const LayerSpec& l = r.layers[i];
      double gate = l.length.value_or(l.sustain > 0 ? std::max(0.0, seconds - l.start) : l.attack + l.decay);
      runs.push_back({&l, 440.0, gate, l.gain, seedOf(i, 0, l.seed), static_cast<size_t>(std::lround(l.start * rate))});
    }
  } else {
    const double beat = 60.0 / r.tempo;
    seconds = r.bars * r.beatsPerBar * beat + (r.loop ? 0 : r.tail);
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
  if (seconds > kMaxSeconds) fail("longer than 60 seconds");
  const size_t frames = static_cast<size_t>(std::lround(seconds * rate));
  if (frames == 0) fail("the sound has no length");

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

AudioClipPtr synthesizeClip(std::string name, std::string_view recipe, std::string& error) {
  try {
    Recipe r = readRecipe(recipe);
    std::vector<float> samples = render(name, r);
    return std::make_shared<AudioClip>(std::move(name), r.rate, std::move(samples));
  } catch (const RecipeError& e) {
    error = e.what();
  } catch (const json::exception& e) {
    error = e.what();
  }
  return nullptr;
}

std::vector<AudioClipPtr> loadSoundRecipes(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
  if (ec) logError("Sound recipes: cannot read " + folder + ": " + ec.message());
  std::sort(files.begin(), files.end());

  std::vector<AudioClipPtr> clips;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::string error;
    AudioClipPtr clip;
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
      clip = synthesizeClip(file.stem().string(), text.str(), error);
    } else {
      error = "cannot read the file";
    }
    if (clip)
      clips.push_back(std::move(clip));
    else
      logError("Sound recipe " + file.filename().string() + ": " + error);
  }
  return clips;
}

}  // namespace qv
