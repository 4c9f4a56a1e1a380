// Sounds made from short JSON recipes at start-up, so the game ships no audio files.
//
// A recipe is either an effect, a few layers mixed together:
//   {"length": 0.3, "peak": 0.9, "layers": [
//      {"wave": "sine", "freq": 160, "freqEnd": 50, "attack": 0.001, "decay": 0.12},
//      {"wave": "noise", "gain": 0.5, "decay": 0.05, "filter": {"type": "lowpass", "cutoff": 3000}}]}
// or a piece of music, tracks of notes played by an instrument (layers whose pitch follows the
// note):
//   {"tempo": 120, "bars": 4, "loop": true, "peak": 0.6, "tracks": [
//      {"gain": 0.5, "instrument": [{"wave": "saw", "decay": 0.2, "sustain": 0.5, "release": 0.1}],
//       "notes": [["C3", 0, 1], ["G3", 1, 0.5, 0.8]], "repeat": 4, "every": 4}]}
//
// Recipe: "rate" 44100 (or 48000); "length" seconds (effects; default: until the last layer has
// faded, plus "tail"); "peak" the loudest sample after normalising (0 keeps the raw level);
// "loop" makes the clip seamless: whatever rings on past the end wraps round to the start;
// "tail" seconds added after a non-looping piece; "echo" {"delay", "feedback"}; "about" text.
// Music: "tempo" beats a minute, "bars", "beatsPerBar" (4); the length is exactly the bars.
// Track: "gain", "instrument" (layers), "notes" [pitch, beat, beats, velocity?] with pitch a
// name ("C4", "F#3", "Bb2"; A4 = 440 Hz), a number of Hz, or "-" for unpitched; "repeat" n
// and "every" beats play the notes n times, each copy that many beats later.
// Layer: "wave" sine | square | saw | triangle | noise; "freq" Hz (default: the note × "ratio");
// "freqEnd" Hz or "sweep" (end ÷ start) with "sweepTime" seconds (default: the gate); "gain";
// "start" seconds; "length" seconds the layer is held (effects; default: attack + decay, or the
// rest of the clip when it sustains); envelope "attack", "decay", "sustain" (level 0..1),
// "release", "curve" (how steeply decay and release fall, 1 straight); "filter" {"type" lowpass
// | highpass | bandpass, "cutoff", "cutoffEnd", "q"}; "fm" {"ratio", "index"} phase modulation
// by a sine; "drive" soft saturation; "duty" of the square (0.5); "seed" of the noise.
// Unknown keys are errors, so a typing slip never goes unheard.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace qv {

/// Synthesises a clip from a recipe (JSON text); none, with a one-line reason, for a bad one.
/// The same recipe always gives the same samples (noise is seeded from the name).
AudioClipPtr synthesizeClip(std::string name, std::string_view recipe, std::string& error);

/// What a recipe makes, without making it: its rate and its length in frames. False with the
/// reason for a bad recipe (the faults that only the samples show, a silent sound, are found
/// when it is made).
bool describeRecipe(std::string_view recipe, int& sampleRate, size_t& frames, std::string& error);

/// The samples synthesizeClip would hold; false with the reason. Pure computation: any thread.
bool synthesizeSamples(const std::string& name, std::string_view recipe, std::vector<float>& samples,
                       std::string& error);

/// A recipe file as read: `name` is the clip's (the file name without ".json").
struct SoundRecipeFile {
  std::string name, fileName, text;
};

/// The *.json files of a folder, by file name order; one that cannot be read is an error line.
std::vector<SoundRecipeFile> readSoundRecipeFiles(const std::string& folder);

/// Synthesises every *.json recipe of a folder, by file name order, each named after its file
/// without the extension. A bad recipe is an error line naming the file, and is skipped.
std::vector<AudioClipPtr> loadSoundRecipes(const std::string& folder);

}  // namespace qv
