#include "platform/headless/ui_alert.h"

#include "platform/alert.h"
#include "platform/log.h"

namespace qv {

void RecordingAlert::onShown(const Entry& entry) {
  Record r;
  r.title = entry.title;
  r.message = entry.message;
  for (const auto& b : entry.buttons) (b.primary ? r.okText : r.cancelText) = b.text;
  open_.push_back(records_.size());
  records_.push_back(std::move(r));
}

void RecordingAlert::onPressed(const Entry&, const std::string& button) {
  if (open_.empty()) return;
  Record& r = records_[open_.back()];
  open_.pop_back();
  r.closed = true;
  r.pressed = button;
}

RecordingAlert& installRecordingAlert() {
  auto alert = std::make_unique<RecordingAlert>();
  RecordingAlert& ref = *alert;
  NativeAlert::install(std::move(alert));
  return ref;
}

bool pressAlertButton(std::string_view text) {
  auto* alert = dynamic_cast<ModalAlert*>(NativeAlert::installed());
  if (!alert || !alert->showing()) {
    logWarning("No alert is shown to press \"" + std::string(text) + "\"");
    return false;
  }
  if (!alert->pressButton(text)) {
    logWarning("The alert \"" + alert->top()->title + "\" has no button \"" + std::string(text) + "\"");
    return false;
  }
  return true;
}

}  // namespace qv
