// Every pop-up message of the game: a native alert with a title, a message and up to two buttons.
#pragma once

#include <functional>
#include <string>

#include "game/ui/app_macros.h"

namespace Wux {

class WuxAlert {
 public:
  /// Shows a native alert and returns at once; the game does not wait for it. An empty button
  /// text leaves that button out. Pressing a button closes the alert, then runs its action when
  /// one was given. Logs "showAlertWith-<message>-" and writes one "alert" trace line with the
  /// title, the message and the texts of the buttons shown.
  static void showAlertWith(const std::string& pTitle, const std::string& pMessage, const std::string& okBtnText,
                            const std::string& cancelBtnText, std::function<void()> ok = {},
                            std::function<void()> cancel = {});
};

/// A listener for alert buttons; part of the framework, implemented by nothing in the game.
class WuxAlertDelegate {
 public:
  virtual ~WuxAlertDelegate() = default;
  virtual void buttonPressed(AppMacros::WUXALERT button, int tag) = 0;
};

/// A listener for finished or failed framework tasks (sharing).
class WuxDelegate {
 public:
  virtual ~WuxDelegate() = default;
  virtual void taskDone(AppMacros::WuxTasks task, const std::string& info) = 0;
  virtual void taskNotDone(AppMacros::WuxTasks task, const std::string& info) = 0;
};

}  // namespace Wux
