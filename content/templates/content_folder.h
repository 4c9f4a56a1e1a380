// Where the game's data files are, for builders that read them.
#pragma once

#include <string>

namespace qv::content {

/// The game's data folder: qv::contentDir() (platform/content_dir.h), the one place that
/// decides it, whether the game is installed or runs from the build tree.
std::string contentFolder();

}  // namespace qv::content
