// Runs the game program in this process, as `qovlan ARGS...` would, with its standard output
// captured, and reads a --trace text back as JSON objects.
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/runner.h"
#include "platform/singleton.h"

namespace qv::test {

/// The exit code (-1 for options the parser refuses); `out` gets what the run printed. Every
/// process-wide value is reset afterwards, as a new process would start.
inline int runGameCaptured(const std::vector<std::string>& args, std::string& out) {
  std::string error;
  auto options = app::parseOptions(args, error);
  if (!options) return -1;
  std::ostringstream captured;
  auto* old = std::cout.rdbuf(captured.rdbuf());
  const int code = app::runGame(*options);
  std::cout.rdbuf(old);
  out = captured.str();
  resetAllSingletons();
  return code;
}

/// One JSON object per line; lines that are not JSON are left out.
inline std::vector<nlohmann::json> traceLines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded()) out.push_back(std::move(j));
  }
  return out;
}

/// The trace lines of a run that must end with exit code 0.
inline std::vector<nlohmann::json> runGameTrace(const std::vector<std::string>& args) {
  std::string out;
  EXPECT_EQ(runGameCaptured(args, out), 0);
  return traceLines(out);
}

}  // namespace qv::test
