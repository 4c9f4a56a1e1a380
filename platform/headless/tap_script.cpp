#include "platform/headless/tap_script.h"

#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/ui.h"
#include "platform/ui_system.h"

namespace qv {
namespace {

std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return parts;
}

/// The object is named as the last part, and its ancestors, nearest first, hold the other parts
/// in order (not necessarily as direct parents).
bool matches(const GameObject& object, const std::vector<std::string_view>& parts) {
  if (parts.empty() || object.name() != parts.back()) return false;
  size_t want = parts.size() - 1;
  for (const Transform* t = object.transform().parent(); t && want > 0; t = t->parent())
    if (t->gameObject().name() == parts[want - 1]) --want;
  return want == 0;
}

}  // namespace

GameObject* findButtonByPath(Engine& engine, std::string_view path) {
  const std::vector<std::string_view> parts = split(path);
  for (Selectable* control : engine.findObjectsOfType<Selectable>()) {
    if (!control->isInteractable()) continue;
    GameObject& object = control->gameObject();
    if (matches(object, parts)) return &object;
  }
  return nullptr;
}

void registerTapScript(ScriptRunner& runner, UiSystem& ui) {
  runner.on("tap", [&ui](Engine& engine, const ScriptEvent& event) {
    const std::string name = event.getString("object");
    const std::string where = "Script line " + std::to_string(event.line) + ": ";
    if (name.empty()) {
      logWarning(where + "a tap needs the \"object\" to tap");
      return;
    }
    GameObject* button = findButtonByPath(engine, name);
    if (!button) {
      logWarning(where + "no active button named " + name + " to tap");
      return;
    }
    // A finger lands on whatever is on top: say so, or a script runs on past a tap that missed.
    if (!ui.tap(*button))
      logWarning(where + "the button " + name +
                 " is covered (by an alert, an ad or a panel); the tap fell on what lies over it");
  });
}

}  // namespace qv
