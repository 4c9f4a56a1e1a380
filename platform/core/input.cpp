#include "platform/input.h"

#include <algorithm>
#include <cctype>

#include "platform/engine.h"

namespace qv {
namespace {

constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kKeyNames = {
    "Unknown", "Left", "Right", "Up", "Down", "Space", "Return", "Escape", "Backspace", "Tab", "LeftShift",
    "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "A", "B", "C", "D", "E", "F", "G", "H",
    "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3",
    "4", "5", "6", "7", "8", "9", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

static_assert(kKeyNames.back() == "F12", "one name per key, in the order of the enumeration");

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

Key keyFromName(std::string_view name) {
  if (equalsIgnoreCase(name, "Enter")) return Key::Return;
  if (equalsIgnoreCase(name, "Esc")) return Key::Escape;
  for (size_t i = 1; i < kKeyNames.size(); ++i)
    if (equalsIgnoreCase(kKeyNames[i], name)) return static_cast<Key>(i);
  return Key::Unknown;
}

std::string_view keyName(Key key) {
  size_t i = static_cast<size_t>(key);
  return i < kKeyNames.size() ? kKeyNames[i] : kKeyNames[0];
}

Input& Input::of(Engine& engine) {
  if (auto input = engine.resources().find<Input>("Input")) return *input;
  auto input = std::make_shared<Input>(engine);
  engine.resources().add("Input", input);
  return *input;
}

std::int64_t Input::frame() const { return engine_->time().frameCount(); }

void Input::set(Switch& s, bool down) {
  if (s.held == down) return;
  s.held = down;
  (down ? s.downFrame : s.upFrame) = frame();
}

void Input::setKey(Key k, bool down) {
  if (k == Key::Unknown || k == Key::Count || keys_[index(k)].held == down) return;
  set(keys_[index(k)], down);
  Change c;
  c.key = k;
  c.down = down;
  changed.raise(c);
}

void Input::setJoystickButton(int button, bool down) {
  if (!valid(button) || buttons_[static_cast<size_t>(button)].held == down) return;
  set(buttons_[static_cast<size_t>(button)], down);
  Change c;
  c.kind = Change::Kind::Button;
  c.button = button;
  c.down = down;
  changed.raise(c);
}

void Input::setAxis(std::string_view name, float value) {
  value = std::clamp(value, -1.0f, 1.0f);
  auto it = axes_.find(name);
  if (it == axes_.end())
    it = axes_.emplace(std::string(name), value).first;
  else if (it->second == value)
    return;
  else
    it->second = value;
  Change c;
  c.kind = Change::Kind::Axis;
  c.axis = it->first;
  c.value = value;
  changed.raise(c);
}

float Input::axis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

void Input::releaseAll() {
  for (size_t k = 1; k < keys_.size(); ++k) setKey(static_cast<Key>(k), false);
  for (int b = 0; b < kJoystickButtons; ++b) setJoystickButton(b, false);
  for (auto& [name, value] : axes_) setAxis(name, 0);
}

}  // namespace qv
