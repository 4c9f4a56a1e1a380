/*
 * Logs one fixed warning when the top bar starts, and turns a slider's value into the shortest
 * text that reads back as the same float.
 */
#include "game/battle/top_bar_script.h"

#include <charconv>

#include "platform/log.h"
#include "platform/ui.h"

namespace Wux {

void TopBarScript::start() { qv::logWarning(kWarning); }

std::string SliderScript::valueText(float value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return {};
  return std::string(buffer, end);
}

void SliderScript::writeValue() {
  if (lbl && progressBar) lbl->text = valueText(progressBar->value());
}

}  // namespace Wux
