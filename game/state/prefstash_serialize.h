// Objects kept as one string value of the key-value store: serialised, Base64-encoded, stored.
// An unreadable value is set aside under a second key, never just thrown away.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "game/state/profile.h"
#include "platform/kvstore.h"
#include "platform/log.h"

namespace Wux {

/// How a type becomes store text and back. Specialised for each stored type:
///   static std::optional<std::string> encode(const T&, std::string* error);
///   static std::optional<T> decode(std::string_view text, std::string* error);
template <class T>
struct PrefstashCodec;

/// The profile map in the MS-NRBF format (.NET's BinaryFormatter) as Base64. The format's
/// writer knows the game's one shape only: a map with the single entry 232.
template <>
struct PrefstashCodec<UserInfoMap> {
  static std::optional<std::string> encode(const UserInfoMap& map, std::string* error);
  /// A well-formed map without the entry 232 reads as an empty map, not as unreadable: it is a
  /// save, only one that holds no profile of this game.
  static std::optional<UserInfoMap> decode(std::string_view text, std::string* error);
};

class PrefstashSerialize {
 public:
  /// Stores `obj` under `name` as a string, without a flush. An object that cannot be encoded
  /// leaves the stored value as it was and logs an error.
  template <class T>
  static void Save(std::string_view name, const T& obj) {
    std::string error;
    std::optional<std::string> text = PrefstashCodec<T>::encode(obj, &error);
    if (!text) {
      qv::logError("Unable to serialize data for key " + std::string(name) + ": " + error);
      return;
    }
    qv::prefs().setString(name, *text);
  }

  /// The object stored under `name`; none when the key is absent. A value that cannot be read
  /// is logged with a warning, copied to unreadableKey(name) so it can still be recovered, and
  /// deleted; the result is then none.
  template <class T>
  static std::optional<T> Load(std::string_view name) {
    qv::KvStore& store = qv::prefs();
    if (!store.hasKey(name)) return std::nullopt;
    std::string text = store.getString(name);
    std::string error;
    std::optional<T> value = PrefstashCodec<T>::decode(text, &error);
    if (!value) setAside(store, name, text, error);
    return value;
  }

  /// Where Load keeps the last unreadable value of `name`: name + ".unreadable".
  static std::string unreadableKey(std::string_view name);

 private:
  static void setAside(qv::KvStore& store, std::string_view name, const std::string& text, const std::string& reason);
};

}  // namespace Wux
