// qovlan: the game. `qovlan --help` lists the options.
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/runner.h"

int main(int argc, char** argv) {
  // The workers that make sprites and sounds at the start share the allocator's arenas with the
  // main thread instead of keeping one each, and freed memory goes back to the system soon:
  // about 3 MB less at the peak, for no measurable frame time.
  mallopt(M_ARENA_MAX, 2);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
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
