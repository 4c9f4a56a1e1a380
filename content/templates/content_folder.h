// Where the game's data files are, for builders that read them.
#pragma once

#include <string>

namespace qv::content {

/// The game's data folder: $QOVLAN_CONTENT_DIR, else the content folder of the build's tree.
std::string contentFolder();

}  // namespace qv::content
