// libFuzzer target for the saved-profile path: Base64 text, the MS-NRBF reader, the profile mapping,
// and on whatever reads, the JSON dump, the writer and both round trips.
//
// The first input byte picks the form of the rest: odd, Base64 text as it sits in the key-value
// store; even, the stream bytes themselves, so mutations reach the reader's depths directly.
// Besides crashes, undefined behaviour and leaks, it stops on a broken invariant:
// - what the writer writes from a graph the reader read, the reader reads back, and writing that
//   again gives the same bytes;
// - a profile that decodes encodes to a value that decodes to the same profile, and its JSON reads
//   back to the same profile.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "game/state/base64.h"
#include "game/state/nrbf_reader.h"
#include "game/state/nrbf_writer.h"
#include "game/state/profile_codec.h"
#include "game/state/profile_json.h"

namespace {

[[noreturn]] void broken(const char* invariant) {
  std::fprintf(stderr, "save_fuzz: broken invariant: %s\n", invariant);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> rest(data + 1, size - 1);
  std::vector<uint8_t> bytes;
  if (data[0] & 1) {
    auto decoded = Wux::base64Decode(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
    if (!decoded) return 0;
    bytes = std::move(*decoded);
  } else {
    bytes.assign(rest.begin(), rest.end());
  }

  // Tighter than the defaults, so that runs of nulls do not make each input slow.
  Wux::nrbf::ReaderLimits limits;
  limits.maxGraphBytes = 4u << 20;
  auto graph = Wux::nrbf::readNrbf(bytes, nullptr, limits);
  if (!graph) return 0;

  (void)Wux::graphToJson(*graph, nullptr, 1u << 20);

  if (auto written = Wux::nrbf::writeNrbf(*graph)) {
    auto reread = Wux::nrbf::readNrbf(*written, nullptr, limits);
    if (!reread) broken("the reader reads what the writer wrote");
    auto rewritten = Wux::nrbf::writeNrbf(*reread);
    if (!rewritten || *rewritten != *written) broken("writing a graph read from the writer's output gives the same bytes");
  }

  if (auto user = Wux::profileFromGraph(*graph)) {
    auto back = Wux::decodeProfile(Wux::encodeProfile(*user));
    if (!back || !(*back == *user)) broken("a decoded profile survives encode and decode");
    auto fromJson = Wux::profileFromJson(Wux::profileToJson(*user));
    if (!fromJson || !(*fromJson == *user)) broken("a decoded profile survives its JSON form");
  }
  return 0;
}
