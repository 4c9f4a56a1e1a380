// Debug, warning and error lines of the platform log. Game code logs with the exact texts its
// behaviour is specified with; tests capture the lines with LogCapture.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

/// Records every log line while it lives; for tests.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  /// True when a line of this level has exactly this text.
  bool has(LogLevel level, std::string_view text) const;
  /// True when a line of this level contains this text.
  bool hasContaining(LogLevel level, std::string_view part) const;
  /// Number of lines of this level.
  size_t count(LogLevel level) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  int sink_ = 0;
};

}  // namespace qv
