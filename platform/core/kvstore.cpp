#include "platform/kvstore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/log.h"

namespace qv {

int KvStore::getInt(std::string_view key, int def) const {
  const Value* v = find(key);
  if (const int* i = v ? std::get_if<int>(v) : nullptr) return *i;
  return def;
}

std::string KvStore::getString(std::string_view key, std::string_view def) const {
  const Value* v = find(key);
  if (const std::string* s = v ? std::get_if<std::string>(v) : nullptr) return *s;
  return std::string(def);
}

namespace {

std::string envPath(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// HOME may be unset under service managers and some sandboxes; the password entry still knows.
std::string homeDir() {
  std::string home = envPath("HOME");
  if (!home.empty()) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

}  // namespace

std::string defaultDataDir() {
  namespace fs = std::filesystem;
  fs::path base;
  std::error_code ec;
  // A relative XDG_DATA_HOME is invalid by the XDG rules and would depend on the working folder.
  if (std::string xdg = envPath("XDG_DATA_HOME"); !xdg.empty() && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else if (std::string home = homeDir(); !home.empty()) {
    base = fs::path(home) / ".local" / "share";
  } else {
    logWarning("No home folder known; keeping the game's data in the working folder");
    base = fs::current_path(ec);
  }
  fs::path dir = base / "qovlan";
  fs::create_directories(dir, ec);
  if (ec) logWarning("Cannot create the data folder " + dir.string() + ": " + ec.message());
  return dir.string();
}

}  // namespace qv
