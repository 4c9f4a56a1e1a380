// Runs the game program: settings, store, engine, content, then frames until it ends.
#pragma once

#include <string>

#include "app/options.h"
#include "platform/engine.h"
#include "platform/kvstore.h"

namespace qv::app {

/// Runs the game with these options and returns the process exit code (0 ok, 1 could not
/// start, 2 bad input such as an unknown scene or a bad script).
int runGame(const Options& options);

/// Opens the player's store in `dataDir` as the process-wide store and flushes it whenever
/// the app goes to the background. A store that cannot be written is said once (a warning
/// line; `unwritable` gets the reason) and the run plays on in memory with what could be read.
KvStore& installStore(Engine& engine, const std::string& dataDir, std::string* unwritable = nullptr);

}  // namespace qv::app
