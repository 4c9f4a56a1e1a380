/*
 * Typed reads on top of a store's find(), and the default folder for user data.
 */
#include "platform/kvstore.h"


#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/services/user_folders.h"
#include "platform/log.h"

namespace qv {

int KvStore::getInt(std::string_view key, int def) const {
  const Value* v = find(key);
  // A missing key and a value of another type both give def: a number stored as a string is not
  // converted.
  if (const int* i = v ? std::get_if<int>(v) : nullptr) return *i;
  return def;
}

std::string KvStore::getString(std::string_view key, std::string_view def) const {
  const Value* v = find(key);
  if (const std::string* s = v ? std::get_if<std::string>(v) : nullptr) return *s;
  return std::string(def);
}


std::string defaultDataDir() {
  std::error_code ec;
  return detail::userFolder("XDG_DATA_HOME", ".local/share", std::filesystem::current_path(ec), "data");
}

}  // namespace qv
