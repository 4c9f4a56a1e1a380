// Helpers shared by the save-format tests: loading the fixtures of tests/data/nrbf and building
// MS-NRBF streams byte by byte.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/base64.h"
#include "game/state/nrbf_writer.h"
#include "game/state/profile_codec.h"

namespace Wux::testing {

inline std::string readFixtureText(const std::string& name) {
  std::string path = std::string(QOVLAN_TEST_DATA_DIR) + "/nrbf/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open fixture " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// A .hex fixture: hex byte pairs separated by white space, '#' to the end of a line is a comment.
inline std::vector<uint8_t> hexFixture(const std::string& name) {
  std::istringstream in(readFixtureText(name));
  std::vector<uint8_t> bytes;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word;
    while (words >> word) {
      if (word.size() != 2) throw std::runtime_error("bad hex token " + word + " in " + name);
      bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
  }
  return bytes;
}

/// A .b64 fixture: comment lines start with '#', the rest is one Base64 text.
inline std::string base64Fixture(const std::string& name) {
  std::istringstream in(readFixtureText(name));
  std::string text, line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') text += line;
  return text;
}

inline std::vector<uint8_t> base64FixtureBytes(const std::string& name) {
  auto bytes = base64Decode(base64Fixture(name));
  if (!bytes) throw std::runtime_error("fixture " + name + " is not Base64");
  return *bytes;
}

/// A well-formed save value whose map holds `user` under `key` in place of 232.
inline std::string saveUnderKey(const Wux::UserInfo& user, int32_t key) {
  nrbf::Graph graph = profileToGraph(user);
  for (auto& [id, object] : graph.objects) {
    auto* c = std::get_if<nrbf::ClassInstance>(&object);
    if (c && c->className().starts_with("System.Collections.Generic.KeyValuePair`2") &&
        c->className().find("Wux.UserInfo") != std::string::npos)
      c->values[*c->layout->indexOf("key")] = int32_t{key};
  }
  auto bytes = nrbf::writeNrbf(graph);
  if (!bytes) throw std::runtime_error("cannot write the changed save");
  return base64Encode(*bytes);
}

/// Builds a stream record by record.
class StreamBuilder {
 public:
  StreamBuilder& u8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  StreamBuilder& i32(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  StreamBuilder& i64(int64_t v) {
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    return *this;
  }
  StreamBuilder& raw(std::string_view s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  /// A LengthPrefixedString.
  StreamBuilder& lps(std::string_view s) {
    auto n = static_cast<uint32_t>(s.size());
    do {
      uint8_t b = n & 0x7f;
      n >>= 7;
      u8(n ? (b | 0x80) : b);
    } while (n);
    return raw(s);
  }
  /// SerializationHeader with root `root`, no headers, version 1.0.
  StreamBuilder& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
  StreamBuilder& end() { return u8(11); }
  /// BinaryObjectString.
  StreamBuilder& string(int32_t id, std::string_view s) { return u8(6).i32(id).lps(s); }
  StreamBuilder& ref(int32_t id) { return u8(9).i32(id); }

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace Wux::testing
