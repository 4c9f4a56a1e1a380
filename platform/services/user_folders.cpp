#include "platform/services/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/capture.h"
#include "platform/log.h"

namespace qv::detail {
namespace {

std::string envPath(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// HOME may be unset under service managers and some sandboxes; the password entry still knows.
std::string homeFolder() {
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

std::string userFolder(const char* xdgVariable, const char* underHome, const std::filesystem::path& fallback,
                       const std::string& what) {
  namespace fs = std::filesystem;
  fs::path base;
  // A relative XDG folder is invalid by the XDG rules and would depend on the working folder.
  if (std::string xdg = envPath(xdgVariable); !xdg.empty() && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else if (std::string home = homeFolder(); !home.empty()) {
    base = fs::path(home) / underHome;
  } else {
    logWarning("No home folder known; keeping the game's " + what + " in " + fallback.string());
    base = fallback;
  }
  fs::path dir = base / "qovlan";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) logWarning("Cannot create the " + what + " folder " + dir.string() + ": " + ec.message());
  return dir.string();
}

}  // namespace qv::detail

namespace qv {

std::string temporaryCacheFolder() {
  std::error_code ec;
  return detail::userFolder("XDG_CACHE_HOME", ".cache", std::filesystem::temp_directory_path(ec), "cache");
}

}  // namespace qv
