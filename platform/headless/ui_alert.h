// The alert of headless runs and tests: the UI's modal dialog, with a record of every alert
// shown and how it was closed, pressed by button text from a script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/alert.h"
#include "platform/ui.h"

namespace qv {

class RecordingAlert : public ModalAlert {
 public:
  struct Record {
    std::string title, message, okText, cancelText;
    bool closed = false;
    std::string pressed;  // the button's text; "" when the back gesture closed it
  };
  const std::vector<Record>& records() const { return records_; }

 protected:
  void onShown(const Entry& entry) override;
  void onPressed(const Entry& entry, const std::string& button) override;

 private:
  std::vector<Record> records_;
  std::vector<size_t> open_;  // records of the alerts on the stack, bottom first
};

/// Makes a RecordingAlert the process-wide alert and returns it.
RecordingAlert& installRecordingAlert();

/// Presses the button with this text on the alert on top (the script's "alert" events); false,
/// with a warning line, when no alert shows such a button.
bool pressAlertButton(std::string_view text);

}  // namespace qv
