/*
 * Finds the content folder: the environment's override wins, then an installed folder located
 * relative to the running program, then the source folder.
 */
#include "platform/content_dir.h"

#include <cstdlib>
#include <system_error>

namespace qv {
namespace detail {

std::string chooseContentDir(const std::string& overrideDir, const std::filesystem::path& program,
                             const std::filesystem::path& installedFromProgram, const std::string& sourceDir) {
  namespace fs = std::filesystem;
  if (!overrideDir.empty()) return overrideDir;
  if (!program.empty()) {
    // For example, /opt/q/bin/game with ../share/q gives /opt/q/share/q; normalising works on the
    // text alone and keeps a trailing slash.
    const fs::path installed = (program.parent_path() / installedFromProgram).lexically_normal();
    std::error_code ec;
    if (fs::is_regular_file(installed / "settings.json", ec)) {
      std::string dir = installed.string();
      // The size test keeps a bare "/" from becoming empty.
      if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      return dir;
    }
  }
  return sourceDir;
}

}  // namespace detail

std::string contentDir() {
  const char* variable = std::getenv("QOVLAN_CONTENT_DIR");
  std::error_code ec;
  // The kernel's link to the running program: the real file, whatever symbolic link started it.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An unset variable counts as an empty one, and an unreadable link skips the installed folder.
  return detail::chooseContentDir(variable ? variable : "", ec ? std::filesystem::path() : program,
                                  QOVLAN_INSTALLED_CONTENT_DIR, QOVLAN_CONTENT_DIR);
}

}  // namespace qv
