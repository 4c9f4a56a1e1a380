// Local notifications: channels, notifications scheduled for a moment (once or repeating) with
// intent data, cancelling, the notification whose tap launched the app, and the event of a
// notification that comes due while the app runs. Main thread only.
//
//   NotificationService& s = NotificationService::instance();
//   NotificationChannel channel;
//   channel.id = "Wux";
//   s.registerChannel(channel);
//   Notification n;
//   n.title = "Struck?";
//   n.fireTime = std::chrono::system_clock::now() + std::chrono::hours(20);
//   n.intentData = R"({"title": "Notification", "data": "1"})";
//   s.sendNotification(n, "Wux");
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event.h"

namespace qv {

/// How loudly a channel's notifications arrive; the numbers are the service's levels.
enum class NotificationImportance { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };

/// What a locked screen shows of a channel's notifications; the numbers are the service's levels.
enum class LockScreenVisibility { Secret = -1, Private = 0, Public = 1 };

/// A channel groups notifications that the player can silence together.
struct NotificationChannel {
  std::string id;
  std::string name;  // shown to the player in the system settings
  std::string description;
  NotificationImportance importance = NotificationImportance::Default;
  bool canBypassDnd = false;
  bool canShowBadge = false;
  bool enableLights = false;
  bool enableVibration = false;
  std::vector<std::int64_t> vibrationPattern;  // milliseconds off, on, off, ...; empty for none
  LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Public;
};

/// A moment in time (not a wall-clock reading): callers convert local times with their zone.
using NotificationTime = std::chrono::system_clock::time_point;

/// One notification as the game sends it.
struct Notification {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  NotificationTime fireTime;
  /// After the first time it comes due, again every interval; none for a single notification.
  std::optional<std::chrono::seconds> repeatInterval;
  /// A tap removes it from the tray.
  bool shouldAutoCancel = false;
  /// Handed back to the app when the notification is tapped or arrives while the app runs.
  /// It comes from outside the app's control (a stored schedule, a launcher): read it defensively.
  std::string intentData;
};

/// A notification as the service hands it back: its id, its channel and what was sent.
struct NotificationIntent {
  int id = 0;
  std::string channel;
  Notification notification;
};

/// The platform's local notification service.
class NotificationService {
 public:
  virtual ~NotificationService() = default;

  /// Registers (or updates) a channel; notifications can only be sent on a registered one.
  virtual void registerChannel(const NotificationChannel& channel) = 0;
  /// Schedules a notification on a channel and returns its id (above 0); 0, with an error line,
  /// when the channel is not registered or the notification cannot be shown (a repeat interval
  /// that is not above zero).
  virtual int sendNotification(const Notification& notification, std::string_view channelId) = 0;
  /// Cancels every scheduled notification and removes every displayed one.
  virtual void cancelAllNotifications() = 0;
  /// Removes the notifications shown in the tray; scheduled ones stay.
  virtual void cancelAllDisplayedNotifications() = 0;
  /// Cancels the notifications that have not come due yet (and the repeats of those that did).
  virtual void cancelAllScheduledNotifications() = 0;
  /// The notification whose tap launched the app, or none when the app was started otherwise.
  virtual std::optional<NotificationIntent> lastNotificationIntent() const = 0;

  /// A notification came due while the app was running in the foreground (main thread).
  Event<const NotificationIntent&> onNotificationReceived;

  /// The process-wide service: the installed one, or on first use the store-kept service of
  /// platform/services/notifications_store.h on the system clock.
  static NotificationService& instance();
  /// Puts a service in place (a backend, a test double); resetAllSingletons() removes it.
  static void install(std::unique_ptr<NotificationService> service);
  /// The installed service, or none when nothing made one yet.
  static NotificationService* installed();
};

}  // namespace qv
