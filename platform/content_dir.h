// Where the game's data files are: the fighters, clips, rig, sprites, sound recipes and the
// settings file that the game reads at run time (the content/ folder of the sources).
#pragma once

#include <filesystem>
#include <string>

namespace qv {

/// The folder of the game's data files, the first of: $QOVLAN_CONTENT_DIR when set; the copy
/// installed beside the program (PREFIX/share/qovlan for PREFIX/bin/qovlan, found from the
/// program's own path, so any prefix works); the sources' content/ folder the build was made
/// from, so that a program run from the build tree needs no install.
std::string contentDir();

namespace detail {

/// contentDir's choice, with its inputs given: `overrideDir` (the variable's value, or empty),
/// the running program's path, the installed folder relative to the program's folder (or
/// absolute), and the sources' folder. An installed folder counts when it holds settings.json.
std::string chooseContentDir(const std::string& overrideDir, const std::filesystem::path& program,
                             const std::filesystem::path& installedFromProgram, const std::string& sourceDir);

}  // namespace detail
}  // namespace qv
