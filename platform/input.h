// Keyboard, joypad and axis state of one engine, fed by a backend (SDL on the desktop, the
// script in headless runs) at the start of each frame and read by the game during the frame.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/event.h"

namespace qv {

class Engine;

enum class Key : std::uint8_t {
  Unknown,
  Left, Right, Up, Down,
  Space, Return, Escape, Backspace, Tab, LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

/// The key of a name ("Left", "Z", "Space", "Escape", "1", "F1"; case-insensitive), or Unknown.
Key keyFromName(std::string_view name);
/// The name of a key as keyFromName reads it.
std::string_view keyName(Key key);

/// The axis names the joypad feeds: the left stick, right and up positive.
inline constexpr std::string_view kAxisJoypadLeftRight = "Joypad Left-Right";
inline constexpr std::string_view kAxisJoypadUpDown = "Joypad Up-Down";

class Input {
 public:
  static constexpr int kJoystickButtons = 20;

  /// One change fed in: a key or a pad button went down or up, or an axis moved.
  struct Change {
    enum class Kind { Key, Button, Axis };
    Kind kind = Kind::Key;
    Key key = Key::Unknown;
    int button = -1;
    std::string_view axis;
    bool down = false;
    float value = 0;
  };
  /// Raised for every change as it is fed (a recording keeps them); feeding what already
  /// holds raises nothing.
  Event<const Change&> changed;

  explicit Input(const Engine& engine) : engine_(&engine) {}

  /// The input of an engine (made on first use).
  static Input& of(Engine& engine);

  // Reading, during the frame ---------------------------------------------------------------
  /// Held now.
  bool key(Key k) const { return keys_[index(k)].held; }
  /// Went down this frame (also when it went up again in the same frame).
  bool keyDown(Key k) const { return keys_[index(k)].downFrame == frame(); }
  /// Went up this frame.
  bool keyUp(Key k) const { return keys_[index(k)].upFrame == frame(); }
  bool joystickButton(int b) const { return valid(b) && buttons_[static_cast<size_t>(b)].held; }
  bool joystickButtonDown(int b) const { return valid(b) && buttons_[static_cast<size_t>(b)].downFrame == frame(); }
  bool joystickButtonUp(int b) const { return valid(b) && buttons_[static_cast<size_t>(b)].upFrame == frame(); }
  /// The value of a named axis in -1..1; 0 for an axis nothing has fed.
  float axis(std::string_view name) const;

  // Feeding, by a backend ----------------------------------------------------------------------
  void setKey(Key k, bool down);
  void setJoystickButton(int button, bool down);
  void setAxis(std::string_view name, float value);
  /// Everything up, every axis at rest (the window lost focus, the pad was unplugged).
  void releaseAll();

 private:
  struct Switch {
    bool held = false;
    std::int64_t downFrame = -1;
    std::int64_t upFrame = -1;
  };
  static size_t index(Key k) { return static_cast<size_t>(k); }
  static bool valid(int b) { return b >= 0 && b < kJoystickButtons; }
  std::int64_t frame() const;
  void set(Switch& s, bool down);

  const Engine* engine_;
  std::array<Switch, static_cast<size_t>(Key::Count)> keys_{};
  std::array<Switch, kJoystickButtons> buttons_{};
  std::map<std::string, float, std::less<>> axes_;
};

}  // namespace qv
