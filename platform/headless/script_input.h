// Script kinds that feed the engine's input in headless runs:
//   {"frame": 10, "kind": "key", "key": "Z"}                       a tap: down now, up next frame
//   {"frame": 10, "kind": "key", "key": "C", "action": "press"}    held until "release"
//   {"frame": 10, "kind": "joypad", "button": 2, "action": "tap"}
//   {"frame": 10, "kind": "stick", "x": 1, "y": 0}                 the joypad's left stick
//   {"frame": 10, "kind": "axis", "name": "Joypad Up-Down", "value": -1}
#pragma once

#include "platform/script.h"

namespace qv {

/// Registers the kinds above on a script runner.
void registerScriptInput(ScriptRunner& runner);

}  // namespace qv
