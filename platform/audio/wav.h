// Writes sound to a WAV file (32-bit float samples), to listen to or measure what the game
// makes: a clip, or a headless run's captured mix.
#pragma once

#include <span>
#include <string>

namespace qv {

/// Writes interleaved float samples as a WAV file; false with a one-line reason.
bool writeWavFile(const std::string& path, std::span<const float> samples, int channels, int sampleRate,
                  std::string& error);

}  // namespace qv
