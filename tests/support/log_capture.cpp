#include "support/log_capture.h"

#include <algorithm>

namespace qv::test {

LogCapture::LogCapture() {
  sink_ = addLogSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() { removeLogSink(sink_); }

bool LogCapture::has(LogLevel level, std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.level == level && l.text == text; });
}

bool LogCapture::hasContaining(LogLevel level, std::string_view part) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& l) { return l.level == level && l.text.find(part) != std::string::npos; });
}

size_t LogCapture::count(LogLevel level) const {
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.level == level; }));
}

}  // namespace qv::test
