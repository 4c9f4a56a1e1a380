// Reading sound recipes: the JSON of platform/audio/synth.h into the specs the synthesiser renders.
#include "platform/audio/synth_recipe.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

namespace qv::synth_detail {
namespace {

using nlohmann::json;

void onlyKeys(const json& obj, const char* what, std::initializer_list<const char*> keys) {
  if (!obj.is_object()) fail(std::string(what) + " must be an object");
  for (const auto& item : obj.items()) {
    const std::string& key = item.key();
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

Recipe readRecipeJson(std::string_view text) {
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

}  // namespace

Recipe readRecipe(std::string_view text) {
  try {
    return readRecipeJson(text);
  } catch (const json::exception& e) {
    fail(e.what());
  }
}

}  // namespace qv::synth_detail
