#include "game/combat/units/input_profile.h"

#include <string>

#include "platform/log.h"
#include "platform/settings.h"

InputProfile InputProfileSetting::parse(std::string_view text) {
  if (text == "phone") return InputProfile::Phone;
  if (text != "desktop")
    qv::logWarning("Settings: " + std::string(kSetting) + " is \"desktop\" or \"phone\", not \"" + std::string(text) +
                   "\"; playing with the desktop's controls");
  return InputProfile::Desktop;
}

InputProfile InputProfileSetting::fromSettings() {
  auto text = qv::Settings::global().find(kSetting);
  return text ? parse(*text) : InputProfile::Desktop;
}
