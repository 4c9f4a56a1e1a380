#include "game/ui/bindings_help.h"

#include "game/combat/units/key_bindings.h"
#include "platform/routine.h"
#include "platform/ui.h"

namespace {

qv::Routine hideAfter(qv::GameObject& self, float seconds) {
  co_await qv::waitSeconds(seconds);
  self.setActive(false);
}

}  // namespace

void BindingsHelp::start() {
  if (auto* text = gameObject().getComponent<qv::Text>()) text->text = KeyBindings::current().helpText();
  startRoutine(hideAfter(gameObject(), displaySeconds), "Hide");
}
