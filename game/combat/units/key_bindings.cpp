#include "game/combat/units/key_bindings.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <string>

#include "platform/kvstore.h"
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
    bool known = false;
    for (int i = 0; i < ActionCount; ++i) {
      const Action act = static_cast<Action>(i);
      if (action == actionName(act)) {
        known = true;
        readKeys(pair, value, b.keys(act));
      } else if (action.starts_with("pad.") && action.substr(4) == actionName(act)) {
        known = true;
        readButtons(pair, value, b.pad(act));
      }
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

std::string_view KeyBindings::actionName(Action a) {
  static constexpr std::array<std::string_view, ActionCount> names = {"left", "right", "up",     "down",
                                                                      "punch", "kick", "defend", "jump"};
  return a >= 0 && a < ActionCount ? names[static_cast<size_t>(a)] : "";
}

std::vector<qv::Key>& KeyBindings::keys(Action a) {
  std::vector<qv::Key>* all[] = {&left, &right, &up, &down, &punch, &kick, &defend, &jump};
  return *all[a];
}

const std::vector<qv::Key>& KeyBindings::keys(Action a) const { return const_cast<KeyBindings*>(this)->keys(a); }

std::vector<int>& KeyBindings::pad(Action a) {
  std::vector<int>* all[] = {&padLeft, &padRight, &padUp, &padDown, &padPunch, &padKick, &padDefend, &padJump};
  return *all[a];
}

const std::vector<int>& KeyBindings::pad(Action a) const { return const_cast<KeyBindings*>(this)->pad(a); }

namespace {

/// Binds `value` to `mine` alone; an action that had it takes what `mine` had first.
template <class T, class ListOf>
bool rebind(int action, T value, ListOf list) {
  auto& mine = list(action);
  if (mine.size() == 1 && mine.front() == value) return false;
  const bool hadOne = !mine.empty();
  const T old = hadOne ? mine.front() : value;
  for (int other = 0; other < KeyBindings::ActionCount; ++other) {
    if (other == action) continue;
    auto& theirs = list(other);
    for (T& v : theirs)
      if (v == value && hadOne) v = old;
    std::erase_if(theirs, [&](const T& v) { return v == value; });
    // Each value once in a list.
    for (size_t i = 0; i < theirs.size(); ++i)
      for (size_t j = theirs.size(); j-- > i + 1;)
        if (theirs[j] == theirs[i]) theirs.erase(theirs.begin() + static_cast<std::ptrdiff_t>(j));
  }
  mine = {value};
  return true;
}

}  // namespace

bool KeyBindings::rebindKey(Action a, qv::Key key) {
  if (key == qv::Key::Unknown || key == qv::Key::Count) return false;
  return rebind<qv::Key>(a, key, [this](int i) -> std::vector<qv::Key>& { return keys(static_cast<Action>(i)); });
}

bool KeyBindings::rebindPad(Action a, int button) {
  if (button < 0 || button >= qv::Input::kJoystickButtons) return false;
  return rebind<int>(a, button, [this](int i) -> std::vector<int>& { return pad(static_cast<Action>(i)); });
}

std::string KeyBindings::toText() const {
  std::string out;
  auto join = [](const auto& values, auto name) {
    std::string s;
    for (const auto& v : values) s += (s.empty() ? "" : "|") + name(v);
    return s;
  };
  for (int i = 0; i < ActionCount; ++i) {
    const Action a = static_cast<Action>(i);
    if (!keys(a).empty())
      out += std::string(out.empty() ? "" : " ") + std::string(actionName(a)) + "=" +
             join(keys(a), [](qv::Key k) { return std::string(qv::keyName(k)); });
    if (!pad(a).empty())
      out += " pad." + std::string(actionName(a)) + "=" + join(pad(a), [](int b) { return std::to_string(b); });
  }
  return out;
}

std::string KeyBindings::keyLabel(qv::Key key) {
  switch (key) {
    case qv::Key::Left: return "\u2190";
    case qv::Key::Right: return "\u2192";
    case qv::Key::Up: return "\u2191";
    case qv::Key::Down: return "\u2193";
    default: return std::string(qv::keyName(key));
  }
}

std::string KeyBindings::padLabel(int button) {
  static const char* names[] = {"A", "B", "X", "Y", "LB", "RB", "Back", "Start", "LS", "RS",
                                "D-pad \u2191", "D-pad \u2193", "D-pad \u2190", "D-pad \u2192"};
  if (button >= 0 && button < static_cast<int>(std::size(names))) return names[button];
  return "Button " + std::to_string(button);
}

std::string KeyBindings::helpText() const {
  auto list = [](const auto& values, auto label) {
    std::string s;
    for (const auto& v : values) s += (s.empty() ? "" : "/") + label(v);
    return s.empty() ? std::string("-") : s;
  };
  std::string move;
  for (Action a : {Left, Right, Up, Down}) move += (move.empty() ? "" : " ") + list(keys(a), keyLabel);
  std::string out = "MOVE " + move;
  for (Action a : {Punch, Kick, Defend, Jump}) {
    std::string name(actionName(a));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out += "   " + name + " " + list(keys(a), keyLabel) + " (" + list(pad(a), padLabel) + ")";
  }
  return out;
}

KeyBindings KeyBindings::current() {
  KeyBindings b = fromSettings();
  const std::string saved = qv::prefs().getString(kStoreKey);
  if (saved.empty()) return b;
  // The saved text names every action: it stands on its own over the defaults.
  return parse(saved);
}

void KeyBindings::save() const {
  qv::KvStore& store = qv::prefs();
  store.setString(kStoreKey, toText());
  store.flush();
}

void KeyBindings::resetSaved() {
  qv::KvStore& store = qv::prefs();
  store.deleteKey(kStoreKey);
  store.flush();
}
