/*
 * Logs two start-up moments, timed from process start: the first scene frame on screen, and the
 * point where nothing is pending any more. render only notes that a scene was active; the next
 * beginFrame takes that frame as shown. From then on beginFrame measures the gap between calls
 * until pending_ reports nothing left, logs the result once and goes idle.
 */
#include "platform/desktop/startup_report.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/log.h"

namespace qv {
namespace {

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", s);
  return text;
}

std::string millis(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", s * 1000);
  return text;
}

}  // namespace

StartupReport::StartupReport(std::function<int()> pending, std::function<std::string()> summary,
                             std::function<void()> firstFrameShown)
    : pending_(std::move(pending)), summary_(std::move(summary)), firstFrameShown_(std::move(firstFrameShown)) {}

double StartupReport::secondsSinceProcessStart() {
  // Field 22 of /proc/self/stat: the start time in clock ticks since boot. The command name
  // (field 2) may hold spaces, so the fields are counted from its closing parenthesis.
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Searches from the end because the command name may itself contain a closing parenthesis.
  const size_t close = stat.rfind(')');
  timespec now{};
  if (close == std::string::npos || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  const double ticks = std::strtod(field.c_str(), nullptr);
  const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  const double up = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  // At 100 ticks per second, an uptime of 5000.25 s and a start at tick 499900 give 5000.25 - 4999
  // = 1.25 s.
  return hz > 0 ? up - ticks / hz : 0;
}

void StartupReport::render(Engine& engine) {
  if (!engine.activeScene().empty()) drewScene_ = true;
}

void StartupReport::beginFrame(Engine&) {
  const Clock::time_point now = Clock::now();
  if (!firstShown_) {
    if (!drewScene_) return;
    firstShown_ = true;
    // Gaps count from here, so the load before the first frame is left out and this call measures
    // 0.
    lastFrame_ = now;
    logDebug("Start-up: first frame on screen after " + seconds(secondsSinceProcessStart()));
    if (firstFrameShown_) firstFrameShown_();
  }
  if (streamed_) return;
  longestFrame_ = std::max(longestFrame_, std::chrono::duration<double>(now - lastFrame_).count());
  lastFrame_ = now;
  // Checked after the gap is taken, so the frame that finished the last item still counts.
  if (pending_() > 0) return;
  streamed_ = true;
  logDebug("Start-up: " + summary_() + " ready after " + seconds(secondsSinceProcessStart()) +
           "; longest frame while streaming " + millis(longestFrame_));
}

}  // namespace qv
