#include "platform/headless/alert_script.h"

#include <string>

#include "platform/headless/ui_alert.h"
#include "platform/log.h"

namespace qv {

void registerAlertScript(ScriptRunner& runner) {
  runner.on("alert", [](Engine&, const ScriptEvent& event) {
    const std::string button = event.getString("button");
    if (button.empty()) {
      logWarning("script line " + std::to_string(event.line) + ": an alert event needs a \"button\" text");
      return;
    }
    if (!pressAlertButton(button))
      logWarning("script line " + std::to_string(event.line) + ": alert button \"" + button + "\" not pressed");
  });
}

}  // namespace qv
