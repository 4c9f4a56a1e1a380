#include "platform/headless/script_input.h"

#include <memory>
#include <vector>

#include "platform/input.h"

namespace qv {
namespace {

/// Releases tapped keys and buttons at the start of the next frame.
class TapRelease {
 public:
  struct Pending {
    std::int64_t frame;
    Key key;
    int button;  // -1 for a key
  };
  std::vector<Pending> pending;

  void releaseDue(Engine& engine) {
    auto& input = Input::of(engine);
    const std::int64_t now = engine.time().frameCount();
    std::erase_if(pending, [&](const Pending& p) {
      if (p.frame >= now) return false;
      if (p.button < 0)
        input.setKey(p.key, false);
      else
        input.setJoystickButton(p.button, false);
      return true;
    });
  }
};

enum class Action { Tap, Press, Release, Bad };

Action actionOf(const ScriptEvent& ev) {
  const std::string a = ev.getString("action", "tap");
  if (a == "tap") return Action::Tap;
  if (a == "press") return Action::Press;
  if (a == "release") return Action::Release;
  logWarning("Script line " + std::to_string(ev.line) + ": action must be tap, press or release, not " + a);
  return Action::Bad;
}

}  // namespace

void registerScriptInput(ScriptRunner& runner) {
  // A tap goes up at the start of the next frame, before that frame's events: it lasts
  // exactly one frame, and the same key can be tapped again at once.
  auto release = std::make_shared<TapRelease>();
  runner.onFrameStart([release](Engine& engine) { release->releaseDue(engine); });

  runner.on("key", [release](Engine& engine, const ScriptEvent& ev) {
    Key key = keyFromName(ev.getString("key"));
    if (key == Key::Unknown) {
      logWarning("Script line " + std::to_string(ev.line) + ": unknown key \"" + ev.getString("key") + "\"");
      return;
    }
    Action action = actionOf(ev);
    if (action == Action::Bad) return;
    Input::of(engine).setKey(key, action != Action::Release);
    if (action == Action::Tap) release->pending.push_back({engine.time().frameCount(), key, -1});
  });
  runner.on("joypad", [release](Engine& engine, const ScriptEvent& ev) {
    int button = static_cast<int>(ev.getNumber("button", -1));
    if (button < 0 || button >= Input::kJoystickButtons) {
      logWarning("Script line " + std::to_string(ev.line) + ": joypad button must be 0 to 19");
      return;
    }
    Action action = actionOf(ev);
    if (action == Action::Bad) return;
    Input::of(engine).setJoystickButton(button, action != Action::Release);
    if (action == Action::Tap) release->pending.push_back({engine.time().frameCount(), Key::Unknown, button});
  });
  runner.on("stick", [](Engine& engine, const ScriptEvent& ev) {
    auto& input = Input::of(engine);
    input.setAxis(kAxisJoypadLeftRight, static_cast<float>(ev.getNumber("x")));
    input.setAxis(kAxisJoypadUpDown, static_cast<float>(ev.getNumber("y")));
  });
  runner.on("axis", [](Engine& engine, const ScriptEvent& ev) {
    Input::of(engine).setAxis(ev.getString("name"), static_cast<float>(ev.getNumber("value")));
  });
}

}  // namespace qv
