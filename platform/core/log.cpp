#include "platform/log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/singleton.h"

namespace qv {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::pair<int, LogSink>> sinks;
  int nextId = 1;
  LogLevel stderrLevel = LogLevel::Warning;
  bool stderrEnabled = true;
};

// The log is reached from worker threads too (HTTP, ads), hence the lock.
LogState& state() {
  static LogState s;
  // A fresh process writes warnings and errors to standard error. The sinks are left to their
  // owners (a log capture, the trace), each of which removes its own.
  static const std::uint64_t resetId = detail::registerReset(
      [] {
        std::lock_guard lock(s.mutex);
        s.stderrLevel = LogLevel::Warning;
        s.stderrEnabled = true;
      },
      true);
  (void)resetId;
  return s;
}

}  // namespace

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "debug";
}

void logLine(LogLevel level, std::string_view text) {
  std::vector<std::pair<int, LogSink>> sinks;
  {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.stderrEnabled && level >= s.stderrLevel) {
      std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(text.size()), text.data());
    }
    sinks = s.sinks;
  }
  for (auto& [id, sink] : sinks) sink(level, text);
}

void logDebug(std::string_view text) { logLine(LogLevel::Debug, text); }
void logWarning(std::string_view text) { logLine(LogLevel::Warning, text); }
void logError(std::string_view text) { logLine(LogLevel::Error, text); }

int addLogSink(LogSink sink) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void removeLogSink(int id) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

void setStderrLogLevel(LogLevel level) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.stderrLevel = level;
}

void setStderrLogEnabled(bool enabled) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.stderrEnabled = enabled;
}

}  // namespace qv
