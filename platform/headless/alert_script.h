// The script kind that answers alerts in headless runs:
//   {"frame": 120, "kind": "alert", "button": "OK"}    presses the button with that text on the
//                                                       alert on top
#pragma once

#include "platform/script.h"

namespace qv {

/// Registers the "alert" kind on a script runner. An event without a button text, or one that no
/// alert on screen offers, is a warning line naming the script line; the run goes on.
void registerAlertScript(ScriptRunner& runner);

}  // namespace qv
