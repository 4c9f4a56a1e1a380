// libFuzzer target for the profile as JSON, which the save tool reads from a file the player
// edits by hand and writes back into the store.
//
// Besides crashes, undefined behaviour and leaks, it stops on a broken invariant:
// - a refused text says why;
// - a profile read, written as JSON, reads back to the same profile, and its JSON is stable;
// - encoded as the stored value it decodes to the same profile.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/state/profile_codec.h"
#include "game/state/profile_json.h"

namespace {

[[noreturn]] void broken(const char* invariant) {
  std::fprintf(stderr, "profile_json_fuzz: broken invariant: %s\n", invariant);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto user = Wux::profileFromJson(text, &error);
  if (!user) {
    if (error.empty()) broken("a refused text says why");
    return 0;
  }
  const std::string json = Wux::profileToJson(*user);
  auto back = Wux::profileFromJson(json, &error);
  if (!back || !(*back == *user)) broken("a profile read survives its JSON form");
  if (Wux::profileToJson(*back) != json) broken("a profile's JSON is stable");
  auto decoded = Wux::decodeProfile(Wux::encodeProfile(*user));
  if (!decoded || !(*decoded == *user)) broken("a profile read survives encode and decode");
  return 0;
}
