// The desktop's keys and pad buttons for the on-screen controls, from the setting
// "input.bindings": pairs action=Key separated by spaces or commas, with '|' between several
// keys of one action, e.g. "left=Left|A right=Right|D punch=Z pad.punch=2". Actions: left,
// right, up, down, punch, kick, defend, jump, and pad.punch, pad.kick, pad.defend, pad.jump
// (joystick button numbers). Actions left out keep their defaults.
#pragma once

#include <string_view>
#include <vector>

#include "platform/input.h"

struct KeyBindings {
  static constexpr std::string_view kSetting = "input.bindings";

  std::vector<qv::Key> left{qv::Key::Left};
  std::vector<qv::Key> right{qv::Key::Right};
  std::vector<qv::Key> up{qv::Key::Up};
  std::vector<qv::Key> down{qv::Key::Down};
  std::vector<qv::Key> punch{qv::Key::Z};
  std::vector<qv::Key> kick{qv::Key::X};
  std::vector<qv::Key> defend{qv::Key::C};
  std::vector<qv::Key> jump{qv::Key::Space};
  std::vector<int> padPunch{2};
  std::vector<int> padKick{3};
  std::vector<int> padDefend{1};
  std::vector<int> padJump{0};

  /// Reads a bindings text over the defaults; a pair it cannot read is a warning line and is
  /// left out.
  static KeyBindings parse(std::string_view text);
  /// The bindings of the global settings (the defaults without the setting).
  static KeyBindings fromSettings();

  static bool anyHeld(const qv::Input& input, const std::vector<qv::Key>& keys);
  static bool anyHeld(const qv::Input& input, const std::vector<int>& buttons);
};
