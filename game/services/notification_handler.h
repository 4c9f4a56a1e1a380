// The game's local notifications: a daily come-back notification that pays free coins when it
// is tapped, and one notification per injured fighter at the moment it heals. Scheduled each
// time the app goes to the background, cleared when the component starts.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "game/services/time_controller.h"
#include "game/state/date_time.h"
#include "game/ui/app_macros.h"
#include "platform/engine.h"
#include "platform/singleton.h"

namespace Wux {

class NotificationHandler : public qv::Component {
 public:
  /// The members of a notification's intent data object, each as text (strings as they are,
  /// other values as JSON).
  using Dictionary = std::map<std::string, std::string>;

  /// The game clock when the component started; empty until then.
  static inline qv::ProcessValue<std::optional<Wux::DateTime>> _today;
  /// The channel every notification is sent on.
  static inline const std::string channelId = "Wux";

  /// The channel's description.
  static constexpr const char* kChannelDescription = "Generic notifications";
  static constexpr const char* kSmallIcon = "icon_0";
  static constexpr const char* kLargeIcon = "icon_1";

  /// Registers the channel "Wux" (named after the product) on the notification service.
  void RegisterNotifications();

  /// Reads intent data, a JSON object text, into its members; false, with the reason, for
  /// anything else.
  static bool parseIntentData(const std::string& intentData, Dictionary& out, std::string& error);
  /// Reads a notification type: decimal digits with an optional minus sign, within int.
  static bool parseNotifType(const std::string& text, int& type);

  /// Tap handling: parses intent data (a JSON object text); anything else is ignored.
  void handleNotificationClick(const std::string& intentData);
  /// Passes the "data" member on; without one the notification is ignored.
  void handleNotification(const Dictionary& dictionary);
  /// For a decimal notification type: the come-back type (1) pays FREE_STRUCK_COINS, and every
  /// type logs "NOTIF_" + text. Empty or non-decimal text is ignored.
  void handleNotifType(const std::string& text);

  /// Schedules the come-back and healed notifications; nothing before the component started.
  static void scheduleNotifications();
  /// Sends one notification on the channel at a local time of the device, repeating when the
  /// interval is above zero; its intent data names the type.
  static void ScheduleNotification(Wux::DateTime date, const std::string& title, const std::string& message,
                                   AppMacros::NotifType notifType, TimeSpan repeatInterval);
  /// Cancels every scheduled and every displayed notification.
  static void CancelPreviousNotifications();

  /// The intent data of a type: {"title": "Notification", "data": "<type number>"}.
  static std::string intentDataFor(AppMacros::NotifType notifType);
  /// The calendar day of a local time at 09:00:00.
  static Wux::DateTime nineOClockOf(Wux::DateTime day);

  std::string typeName() const override { return "NotificationHandler"; }

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;
  void onApplicationPause(bool paused) override;

 private:
  static void cancelAll();
};

}  // namespace Wux
