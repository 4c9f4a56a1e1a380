#include "game/state/prefstash_serialize.h"

#include "game/state/base64.h"
#include "game/state/profile_codec.h"

namespace Wux {

std::optional<std::string> PrefstashCodec<UserInfoMap>::encode(const UserInfoMap& map, std::string* error) {
  auto entry = map.find(Wux::kProfileMapKey);
  if (map.size() != 1 || entry == map.end()) {
    if (error) *error = "only a map with the single key " + std::to_string(Wux::kProfileMapKey) + " can be written";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes = Wux::profileToNrbf(entry->second);
  // An empty buffer is the writer's failure (already logged): storing its Base64 ("") would
  // replace a good save with an unreadable one.
  if (bytes.empty()) {
    if (error) *error = "the profile could not be serialised";
    return std::nullopt;
  }
  return Wux::base64Encode(bytes);
}

std::optional<UserInfoMap> PrefstashCodec<UserInfoMap>::decode(std::string_view text, std::string* error) {
  return Wux::decodeProfileMap(text, error);
}

std::string PrefstashSerialize::unreadableKey(std::string_view name) { return std::string(name) + ".unreadable"; }

void PrefstashSerialize::setAside(qv::KvStore& store, std::string_view name, const std::string& text,
                                  const std::string& reason) {
  qv::logWarning("Unable to deserialize data for key, deleting: " + std::string(name));
  qv::logDebug(std::string(name) + " is unreadable (" + reason + "); it is kept under " + unreadableKey(name));
  // The copy and the deletion reach storage with the same flush, so the value is never lost in
  // between. A later unreadable value replaces an earlier copy: it is the newer progress.
  store.setString(unreadableKey(name), text);
  store.deleteKey(name);
}

}  // namespace Wux
