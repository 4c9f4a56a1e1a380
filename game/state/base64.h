// Base64 text of byte buffers (standard alphabet, '=' padding, no line breaks): the form in which
// the saved profile sits in the key-value store.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Wux {

/// Encodes `bytes` as one line of standard Base64 with padding.
std::string base64Encode(std::span<const uint8_t> bytes);
inline std::string base64Encode(std::string_view bytes) {
  return base64Encode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

/// Decodes standard Base64 with padding. White space before and after the text (a final line
/// break) is accepted; anything else outside the alphabet, a length that is not a multiple of four,
/// misplaced padding or non-zero bits left over in the last group give none, with the reason in
/// `error` when it is given.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text, std::string* error = nullptr);

}  // namespace Wux
