// Captures the --trace stream while it lives.
#pragma once

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "platform/trace.h"

namespace qv::test {

class TraceCapture {
 public:
  TraceCapture() { trace::enable(out_, [] { return std::int64_t{0}; }); }
  ~TraceCapture() { trace::disable(); }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  std::string text() const { return out_.str(); }
  /// The parsed lines of one kind, oldest first.
  std::vector<nlohmann::json> lines(const std::string& kind) const {
    std::vector<nlohmann::json> found;
    std::istringstream in(out_.str());
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded() && j.value("kind", "") == kind) found.push_back(j);
    }
    return found;
  }

 private:
  std::ostringstream out_;
};

}  // namespace qv::test
