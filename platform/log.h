// Debug, warning and error lines of the platform log. Game code logs with the exact texts its
// behaviour is specified with; tests capture the lines with a sink (tests/support/log_capture.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv {

enum class LogLevel { Debug, Warning, Error };

/// "debug", "warning" or "error".
const char* logLevelName(LogLevel level);

void logDebug(std::string_view text);
void logWarning(std::string_view text);
void logError(std::string_view text);
void logLine(LogLevel level, std::string_view text);

/// A receiver of log lines. Sinks are called in the order they were added.
using LogSink = std::function<void(LogLevel, std::string_view)>;

/// Adds a sink and returns its id for removeLogSink.
int addLogSink(LogSink sink);
void removeLogSink(int id);

/// Lines at or above this level also go to standard error (default: Warning; tests raise it).
void setStderrLogLevel(LogLevel level);
/// Turns the standard error copy off altogether (the --trace runner prints its own lines).
void setStderrLogEnabled(bool enabled);

}  // namespace qv
