#include "platform/audio/wav.h"

#include <bit>
#include <cstdint>
#include <fstream>

namespace qv {
namespace {

void put16(std::ofstream& out, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  out.write(b, 2);
}

void put32(std::ofstream& out, std::uint32_t v) {
  const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
                     static_cast<char>(v >> 24)};
  out.write(b, 4);
}

}  // namespace

bool writeWavFile(const std::string& path, std::span<const float> samples, int channels, int sampleRate,
                  std::string& error) {
  if (channels < 1 || channels > 8 || sampleRate <= 0) {
    error = "bad channel count or sample rate";
    return false;
  }
  if (samples.size() > (0xFFFFFFFFu - 64) / 4 || samples.size() % static_cast<size_t>(channels) != 0) {
    error = "too long for a WAV file, or not whole frames";
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  const auto ch = static_cast<std::uint16_t>(channels);
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 4);
  // Float samples take the extended format chunk and a "fact" chunk with the frame count.
  out.write("RIFF", 4);
  put32(out, 50 + bytes);
  out.write("WAVEfmt ", 8);
  put32(out, 18);
  put16(out, 3);  // IEEE float
  put16(out, ch);
  put32(out, static_cast<std::uint32_t>(sampleRate));
  put32(out, static_cast<std::uint32_t>(sampleRate) * ch * 4);
  put16(out, static_cast<std::uint16_t>(ch * 4));
  put16(out, 32);
  put16(out, 0);
  out.write("fact", 4);
  put32(out, 4);
  put32(out, static_cast<std::uint32_t>(samples.size() / ch));
  out.write("data", 4);
  put32(out, bytes);
  for (float s : samples) put32(out, std::bit_cast<std::uint32_t>(s));
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace qv
