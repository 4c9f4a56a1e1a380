// The notification service of the desktop and of headless runs: the schedule is kept in the
// key-value store, so notifications sent before the game closed come due at its next start.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/notifications.h"

namespace qv {

class StoredNotificationService final : public NotificationService {
 public:
  /// How a notification reached the player.
  enum class Delivery {
    WhileAway,     // it came due while the game was closed; delivered at the next start
    InBackground,  // it came due while the app was in the background
    WhileRunning,  // it came due in the foreground; the app received it
  };
  using Clock = std::function<NotificationTime()>;
  /// Shows delivered notifications to the player (a toast); called once per delivery batch.
  using Presenter = std::function<void(const std::vector<NotificationIntent>&, Delivery)>;

  /// The key of the schedule in qv::prefs(): one JSON text.
  static constexpr const char* kStoreKey = "qv.notifications";

  /// Reads the schedule from qv::prefs(); an unreadable one is dropped with a warning line.
  /// Without a clock, the system clock.
  explicit StoredNotificationService(Clock clock = {});

  void registerChannel(const NotificationChannel& channel) override;
  int sendNotification(const Notification& notification, std::string_view channelId) override;
  void cancelAllNotifications() override;
  void cancelAllDisplayedNotifications() override;
  void cancelAllScheduledNotifications() override;
  std::optional<NotificationIntent> lastNotificationIntent() const override { return launchIntent_; }

  void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
  void setClock(Clock clock);
  NotificationTime now() const { return clock_(); }

  /// At start: what came due while the game was closed goes to the tray and to the presenter.
  /// Returns how many were delivered.
  size_t deliverOverdue() { return deliver(Delivery::WhileAway); }
  /// Delivers what has come due by now: received by the app in the foreground (and shown), in
  /// the tray in the background. Called once a frame. Returns how many were delivered.
  size_t poll(bool foreground) { return deliver(foreground ? Delivery::WhileRunning : Delivery::InBackground); }

  /// Starts the app as if the notification with this intent data had been tapped: a displayed
  /// one with the same data is taken from the tray (when it cancels on tap); otherwise the
  /// launch carries the data alone.
  void launchWithIntentData(std::string intentData);

  /// What is scheduled, in the order it was sent; fireTime is the next time each comes due.
  const std::vector<NotificationIntent>& scheduled() const { return scheduled_; }
  /// What is in the tray, oldest first.
  const std::vector<NotificationIntent>& displayed() const { return displayed_; }
  /// A registered channel, or none.
  const NotificationChannel* channel(std::string_view id) const;

 private:
  size_t deliver(Delivery how);
  void load();
  void save() const;

  Clock clock_;
  Presenter presenter_;
  std::vector<NotificationChannel> channels_;
  std::vector<NotificationIntent> scheduled_;
  std::vector<NotificationIntent> displayed_;
  std::optional<NotificationIntent> launchIntent_;
  int nextId_ = 1;
};

/// The schedule as it is kept in the store.
struct NotificationSchedule {
  std::vector<NotificationIntent> scheduled;
  std::vector<NotificationIntent> displayed;
  /// The id the next notification gets; above every stored one.
  int nextId = 1;
  /// Stored entries that were not readable and are left out.
  size_t skipped = 0;
};

/// The stored text of a schedule (one JSON object).
std::string notificationScheduleText(const NotificationSchedule& schedule);
/// Reads a stored schedule: unreadable entries are left out and counted, times beyond the clock's
/// range included. False, with the reason, for text that is not a JSON object.
bool parseNotificationSchedule(std::string_view text, NotificationSchedule& out, std::string& error);

/// A moment as ISO 8601 UTC to the second, "2024-05-02T09:00:00Z" (trace lines, messages).
std::string formatNotificationTime(NotificationTime t);

}  // namespace qv

namespace qv {

/// Delivers the due notifications of the installed stored service at the start of every frame:
/// received by the app in the foreground, into the tray in the background.
class NotificationPump : public EngineSystem {
 public:
  void beginFrame(Engine& engine) override;
};

}  // namespace qv
