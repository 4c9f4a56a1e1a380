// Recording the platform's log lines in a test.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace qv::test {

/// Records every log line while it lives.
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

}  // namespace qv::test
