#include "game/state/base64.h"

#include <array>

namespace Wux {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& t : table) t = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 256> kDecode = makeDecodeTable();

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string describe(char c) {
  if (isSpace(c)) return "white space";
  constexpr char kHex[] = "0123456789abcdef";
  auto b = static_cast<uint8_t>(c);
  std::string hex = {'0', 'x', kHex[b >> 4], kHex[b & 15]};
  return b >= 0x20 && b < 0x7f ? "'" + std::string(1, c) + "' (" + hex + ")" : hex;
}

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

std::string base64Encode(std::span<const uint8_t> bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* o = out.data();
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    if (rest == 2) *o = kAlphabet[(v >> 6) & 63];  // the rest stays '='
  }
  return out;
}

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text, std::string* error) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);

  size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  std::string_view body = text.substr(0, text.size() - padding);
  for (size_t i = 0; i < body.size(); ++i) {
    if (kDecode[static_cast<uint8_t>(body[i])] >= 0) continue;
    fail(error, body[i] == '=' ? std::string("not Base64: padding '=' inside the text")
                               : "not Base64: character " + describe(body[i]) + " at offset " + std::to_string(i));
    return std::nullopt;
  }
  if (text.size() % 4 != 0) {
    fail(error, "not Base64: length " + std::to_string(text.size()) + " is not a multiple of 4");
    return std::nullopt;
  }

  std::vector<uint8_t> out(text.size() / 4 * 3 - padding);
  uint8_t* o = out.data();
  size_t full = body.size() / 4 * 4;  // groups without padding
  for (size_t i = 0; i < full; i += 4) {
    uint32_t v = (uint32_t(kDecode[static_cast<uint8_t>(body[i])]) << 18) |
                 (uint32_t(kDecode[static_cast<uint8_t>(body[i + 1])]) << 12) |
                 (uint32_t(kDecode[static_cast<uint8_t>(body[i + 2])]) << 6) |
                 uint32_t(kDecode[static_cast<uint8_t>(body[i + 3])]);
    *o++ = static_cast<uint8_t>(v >> 16);
    *o++ = static_cast<uint8_t>(v >> 8);
    *o++ = static_cast<uint8_t>(v);
  }
  if (padding > 0) {
    uint32_t v = 0;
    for (size_t k = full; k < body.size(); ++k) v = (v << 6) | uint32_t(kDecode[static_cast<uint8_t>(body[k])]);
    v <<= 6 * padding;
    // Canonical Base64 leaves the bits below the last character at zero.
    if ((padding == 1 && (v & 0xff) != 0) || (padding == 2 && (v & 0xffff) != 0)) {
      fail(error, "not Base64: non-zero bits in the padded last group");
      return std::nullopt;
    }
    *o++ = static_cast<uint8_t>(v >> 16);
    if (padding == 1) *o = static_cast<uint8_t>(v >> 8);
  }
  return out;
}

}  // namespace Wux
