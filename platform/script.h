// Scripted input for headless runs (--script FILE): JSON lines, each an event at a frame.
//
//   {"frame": 30, "kind": "scene", "name": "Game"}     load a scene
//   {"frame": 40, "kind": "pause"}                      the app goes to the background
//   {"frame": 50, "kind": "resume"}                     and comes back
//   {"frame": 90, "kind": "quit"}                       end the run
//
// Other kinds (taps on named buttons, alert buttons, keys, stick directions) are handled by
// the subsystems that register them. Frames count from 1; events of one frame run in file
// order at the start of that frame. Blank lines and lines starting with '#' are skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace qv {

/// One line of a script.
struct ScriptEvent {
  std::int64_t frame = 0;
  std::string kind;
  int line = 0;  // line number in the file, for messages
  std::map<std::string, std::string, std::less<>> text;  // string fields
  std::map<std::string, double, std::less<>> numbers;    // number fields (and booleans as 0/1)

  std::string getString(std::string_view key, std::string_view def = {}) const;
  double getNumber(std::string_view key, double def = 0) const;
  bool has(std::string_view key) const { return text.count(key) || numbers.count(key); }
};

/// Feeds script events to their handlers at the start of each frame.
class ScriptRunner : public EngineSystem {
 public:
  using Handler = std::function<void(Engine&, const ScriptEvent&)>;

  ScriptRunner();
  /// Parses a script; false with a message naming the line on a bad one.
  bool load(const std::string& text, std::string& error);
  bool loadFile(const std::string& path, std::string& error);
  /// Handles every event of this kind (replacing an earlier handler of it).
  void on(std::string kind, Handler handler);
  bool handles(std::string_view kind) const { return handlers_.count(std::string(kind)) > 0; }
  /// Runs at the start of every frame, before that frame's events (a tap's release).
  void onFrameStart(std::function<void(Engine&)> fn) { frameStart_.push_back(std::move(fn)); }
  size_t remaining() const { return events_.size() - next_; }
  /// Hears every event just before its handler runs (a recording keeps some of them).
  void onDispatch(std::function<void(const ScriptEvent&)> fn) { dispatch_.push_back(std::move(fn)); }
  /// The events loaded, in frame order.
  const std::vector<ScriptEvent>& events() const { return events_; }

  void beginFrame(Engine& engine) override;

 private:
  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
  std::map<std::string, Handler> handlers_;
  std::vector<std::function<void(Engine&)>> frameStart_;
  std::vector<std::function<void(const ScriptEvent&)>> dispatch_;
};

}  // namespace qv
