// Internal: sound recipes as read from their JSON, before they are rendered (platform/audio/synth.h
// describes the format).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv::synth_detail {

/// The longest sound a recipe may make, in seconds.
inline constexpr double kMaxSeconds = 60.0;

/// A recipe mistake; caught at the top and turned into the error text.
struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& why) { throw RecipeError(why); }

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

/// Reads and checks a recipe; a mistake (bad JSON included) throws RecipeError with the reason.
Recipe readRecipe(std::string_view text);

}  // namespace qv::synth_detail
