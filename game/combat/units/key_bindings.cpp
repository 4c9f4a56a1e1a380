#include "game/combat/units/key_bindings.h"

#include <charconv>
#include <string>

#include "platform/log.h"
#include "platform/settings.h"

namespace {

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

void warn(std::string_view pair, std::string_view why) {
  qv::logWarning("Key bindings: " + std::string(why) + " in \"" + std::string(pair) + "\"");
}

bool readKeys(std::string_view pair, std::string_view value, std::vector<qv::Key>& out) {
  std::vector<qv::Key> keys;
  for (std::string_view name : split(value, "|")) {
    const qv::Key k = qv::keyFromName(name);
    if (k == qv::Key::Unknown) {
      warn(pair, "unknown key \"" + std::string(name) + "\"");
      return false;
    }
    keys.push_back(k);
  }
  if (keys.empty()) {
    warn(pair, "no key");
    return false;
  }
  out = std::move(keys);
  return true;
}

bool readButtons(std::string_view pair, std::string_view value, std::vector<int>& out) {
  std::vector<int> buttons;
  for (std::string_view text : split(value, "|")) {
    int b = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), b);
    if (ec != std::errc() || end != text.data() + text.size() || b < 0 || b >= qv::Input::kJoystickButtons) {
      warn(pair, "not a joystick button \"" + std::string(text) + "\"");
      return false;
    }
    buttons.push_back(b);
  }
  if (buttons.empty()) {
    warn(pair, "no button");
    return false;
  }
  out = std::move(buttons);
  return true;
}

}  // namespace

KeyBindings KeyBindings::parse(std::string_view text) {
  KeyBindings b;
  for (std::string_view pair : split(text, " ,\t\n")) {
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      warn(pair, "no '='");
      continue;
    }
    const std::string_view action = pair.substr(0, eq);
    const std::string_view value = pair.substr(eq + 1);
    struct KeyAction {
      std::string_view name;
      std::vector<qv::Key>* keys;
    };
    struct PadAction {
      std::string_view name;
      std::vector<int>* buttons;
    };
    const KeyAction keyActions[] = {{"left", &b.left},   {"right", &b.right}, {"up", &b.up},
                                    {"down", &b.down},   {"punch", &b.punch}, {"kick", &b.kick},
                                    {"defend", &b.defend}, {"jump", &b.jump}};
    const PadAction padActions[] = {
        {"pad.punch", &b.padPunch}, {"pad.kick", &b.padKick}, {"pad.defend", &b.padDefend}, {"pad.jump", &b.padJump}};
    bool known = false;
    for (const KeyAction& a : keyActions)
      if (a.name == action) {
        known = true;
        readKeys(pair, value, *a.keys);
      }
    for (const PadAction& a : padActions)
      if (a.name == action) {
        known = true;
        readButtons(pair, value, *a.buttons);
      }
    if (!known) warn(pair, "unknown action");
  }
  return b;
}

KeyBindings KeyBindings::fromSettings() {
  auto text = qv::Settings::global().find(kSetting);
  return text ? parse(*text) : KeyBindings{};
}

bool KeyBindings::anyHeld(const qv::Input& input, const std::vector<qv::Key>& keys) {
  for (qv::Key k : keys)
    if (input.key(k)) return true;
  return false;
}

bool KeyBindings::anyHeld(const qv::Input& input, const std::vector<int>& buttons) {
  for (int b : buttons)
    if (input.joystickButton(b)) return true;
  return false;
}
