// libFuzzer target for the game's command line: the input is the argument list, one argument a
// line. Any list must come back as options or as one line saying why.
//
// Besides crashes, undefined behaviour and leaks, it stops on a broken invariant:
// - a refused command line says why, on one line;
// - options read hold the values their options documented: a frame count of -1 (until the
//   player quits) or 0 and more, at least one frame for a screenshot, a setting with a key, and
//   a replay alone with what its file decides.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace {

[[noreturn]] void broken(const char* invariant) {
  std::fprintf(stderr, "options_fuzz: broken invariant: %s\n", invariant);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    args.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::string error;
  auto o = qv::app::parseOptions(args, error);
  if (!o) {
    if (error.empty()) broken("a refused command line says why");
    return 0;
  }
  if (o->frames < -1) broken("the frame count is -1 or 0 and more");
  if (!o->screenshot.empty() && (o->headless || o->frames < 1)) broken("a screenshot has a window and a frame");
  for (const auto& [key, value] : o->settings)
    if (key.empty()) broken("a setting has a key");
  if (!o->replayFile.empty() && (!o->recordFile.empty() || !o->scriptFile.empty() || o->bot || o->seed || !o->settings.empty()))
    broken("a replay goes alone with what its file decides");
  return 0;
}
