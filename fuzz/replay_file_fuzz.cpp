// libFuzzer target for a replay file (--replay): the header line, the event lines and the steps
// taken from them. Any text must come back as a replay or as one reason naming the file.
//
// Besides crashes, undefined behaviour, leaks and runaway memory, it stops on a broken invariant:
// - a refused file says why, after its name;
// - a replay read has a version this program plays, values in their ranges, and one real step
//   (finite, 0 or more) for each frame from the first to the end line;
// - its header, written back as a header line, reads back to the same header.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/replay_file.h"
#include "game/battle/battle_manager.h"
#include "platform/log.h"

namespace {

[[noreturn]] void broken(const char* invariant) {
  std::fprintf(stderr, "replay_file_fuzz: broken invariant: %s\n", invariant);
  std::abort();
}

constexpr const char* kPath = "fuzz.jsonl";

void checkRanges(const qv::app::Replay& r) {
  const qv::app::ReplayHeader& h = r.header;
  if (h.firstFrame < 1 || h.time.frames != h.firstFrame - 1) broken("the first frame is from 1 and follows the clock");
  if (h.scene.empty()) broken("a replay names its scene");
  if (!std::isfinite(h.step) || h.step < 0) broken("the first step is finite and 0 or more");
  if (h.time.physicsSteps < 0 || h.time.timeScale < 0) broken("the clocks are not negative");
  if (h.ads != "headless" && h.ads != "desktop") broken("the ads are headless or desktop");
  if (h.screenWidth < 1 || h.screenHeight < 1) broken("the screen has a size");
  const int most = Wux::BattleManager::roundToWin;
  if (h.round < 1 || h.playerWon < 0 || h.playerWon > most || h.enemyWon < 0 || h.enemyWon > most)
    broken("the score is one a battle can have");
  if (r.lastFrame < h.firstFrame) broken("the end comes at or after the first frame");
  if (static_cast<std::uint64_t>(r.lastFrame - h.firstFrame) + 1 != r.steps.size())
    broken("one step for each frame from the first to the end");
  for (double s : r.steps)
    if (!std::isfinite(s) || s < 0) broken("every step is finite and 0 or more");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::setStderrLogEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  qv::app::Replay replay;
  std::string error;
  if (!qv::app::parseReplay(std::move(text), kPath, replay, error)) {
    const std::string prefix = std::string("replay ") + kPath + ": ";
    if (error.rfind(prefix, 0) != 0 || error.size() <= prefix.size()) broken("a refused file says why, after its name");
    return 0;
  }
  checkRanges(replay);

  const std::string line = qv::app::headerLine(replay.header);
  const std::string again = line + "\n{\"frame\": " + std::to_string(replay.header.firstFrame) + ", \"kind\": \"end\"}\n";
  qv::app::Replay back;
  std::string why;
  if (!qv::app::parseReplay(again, kPath, back, why)) broken("a header written back reads back");
  if (qv::app::headerLine(back.header) != line || back.steps.size() != 1 || back.steps[0] != replay.header.step)
    broken("a header written back reads back to the same header");
  return 0;
}
