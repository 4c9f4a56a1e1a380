// Internal: the user's folders of the game by the XDG rules.
#pragma once

#include <filesystem>
#include <string>

namespace qv::detail {

/// $<xdgVariable>/qovlan when that variable holds an absolute path, else ~/<underHome>/qovlan,
/// else <fallback>/qovlan with a warning; created when missing. `what` names it in log lines.
std::string userFolder(const char* xdgVariable, const char* underHome, const std::filesystem::path& fallback,
                       const std::string& what);

}  // namespace qv::detail
