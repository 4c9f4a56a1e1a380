// The phone's native services as the game sees them.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qv {

// ---------------------------------------------------------------------------------------------
// Alert

/// A modal popup with a title, a message and up to two buttons.
class NativeAlert {
 public:
  virtual ~NativeAlert() = default;

  /// Shows the popup and returns at once. An empty okText or cancelText leaves that button out;
  /// with neither, only the back gesture closes it. Pressing a button closes the popup, then
  /// runs its action when one was given (on the main thread).
  virtual void show(const std::string& title, const std::string& message, const std::string& okText,
                    const std::string& cancelText, std::function<void()> onOk = {},
                    std::function<void()> onCancel = {}) = 0;
  /// An alert is up.
  virtual bool showing() const = 0;

  /// The process-wide alert: the installed one, or the UI's modal dialog made on first use.
  static NativeAlert& instance();
  /// Puts an alert in place (a recording double, a backend); resetAllSingletons() removes it.
  static void install(std::unique_ptr<NativeAlert> alert);
  /// The installed alert, or none when nothing made one yet.
  static NativeAlert* installed();
};

}  // namespace qv
