// The command line of the game program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::app {

struct Options {
  bool headless = false;
  std::int64_t frames = -1;           // -1: until the player quits
  std::optional<std::uint64_t> seed;  // headless runs default to 1
  std::string dataDir;                // empty: the user's data folder
  std::string scene = "FL-MainScreen";
  bool trace = false;
  bool bot = false;                   // the bot plays the player's fighter
  std::string scriptFile;
  std::vector<std::pair<std::string, std::string>> settings;
  std::optional<std::string> notificationIntent;  // start as if a notification with this intent data was tapped
  std::string screenshot;             // a PNG of the last frame drawn, written before exiting
  std::string replayFile;             // plays this replay back
  std::string recordFile;             // records the run's input into this replay file
  bool help = false;
};

/// Parses argv; on a bad option returns none and sets `error` to a one-line message.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

/// The usage text printed by --help.
const char* usageText();

}  // namespace qv::app
