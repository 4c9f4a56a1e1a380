// Which controls reach a fight, from the setting "input.profile": "desktop" (the default: the
// on-screen controls, which the mouse works as a finger and the keyboard and a pad work
// through the desktop's bridge) or "phone" (touch only: no keyboard or pad bridge, and the
// on-screen controls sized for a thumb).
#pragma once

#include <string_view>

enum class InputProfile { Desktop, Phone };

struct InputProfileSetting {
  static constexpr std::string_view kSetting = "input.profile";

  /// The profile a text names; an unknown text is a warning line and the desktop's profile.
  static InputProfile parse(std::string_view text);
  /// The profile of the global settings (the desktop's without the setting).
  static InputProfile fromSettings();
};
