// The desktop's keys and pad buttons for the on-screen controls, from the setting
// "input.bindings": pairs action=Key separated by spaces or commas, with '|' between several
// keys of one action, e.g. "left=Left|A right=Right|D punch=Z pad.punch=2". Actions: left,
// right, up, down, punch, kick, defend, jump, and the same with "pad." before them (joystick
// button numbers; the d-pad is 10 up, 11 down, 12 left, 13 right). Actions left out keep their
// defaults. The player's own bindings (the controls page) are kept in the store under the same
// key and in the same form, and override the setting.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

struct KeyBindings {
  static constexpr std::string_view kSetting = "input.bindings";
  /// The store key of the player's bindings.
  static constexpr std::string_view kStoreKey = "input.bindings";

  enum Action { Left, Right, Up, Down, Punch, Kick, Defend, Jump, ActionCount };
  /// "left", "right", ... as the bindings text names them.
  static std::string_view actionName(Action a);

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
  std::vector<int> padLeft{12};
  std::vector<int> padRight{13};
  std::vector<int> padUp{10};
  std::vector<int> padDown{11};

  std::vector<qv::Key>& keys(Action a);
  const std::vector<qv::Key>& keys(Action a) const;
  std::vector<int>& pad(Action a);
  const std::vector<int>& pad(Action a) const;

  /// Binds `key` to `a` alone. When another action had it, that action takes the key `a` had
  /// (the two swap); false when `a` had it already.
  bool rebindKey(Action a, qv::Key key);
  /// The same for a pad button.
  bool rebindPad(Action a, int button);

  /// The bindings as their text, every action written out (parse reads it back).
  std::string toText() const;
  /// A line for the help text: "MOVE ← → ↑ ↓   PUNCH Z   ...   PAD PUNCH X ...".
  std::string helpText() const;
  /// A key's name on screen ("←", "Z", "Space"), a pad button's ("A", "D-pad ↑", "Button 15").
  static std::string keyLabel(qv::Key key);
  static std::string padLabel(int button);

  /// Reads a bindings text over the defaults; a pair it cannot read is a warning line and is
  /// left out.
  static KeyBindings parse(std::string_view text);
  /// The bindings of the global settings (the defaults without the setting).
  static KeyBindings fromSettings();
  /// The bindings in force: the defaults, the setting over them, the player's over that.
  static KeyBindings current();
  /// Keeps these as the player's bindings (written and flushed).
  void save() const;
  /// Forgets the player's bindings: the setting's or the defaults are in force again.
  static void resetSaved();

  static bool anyHeld(const qv::Input& input, const std::vector<qv::Key>& keys);
  static bool anyHeld(const qv::Input& input, const std::vector<int>& buttons);
};
