// qovlan: the game. `qovlan --help` lists the options.
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = qv::app::parseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "qovlan: %s (see qovlan --help)\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(qv::app::usageText(), stdout);
    return 0;
  }
  return qv::app::runGame(*options);
}
