#include "game/services/notification_handler.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include <nlohmann/json.hpp>

#include "game/services/analytics_manager.h"
#include "game/state/game_state_manager.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/native_services.h"
#include "platform/notifications.h"
#include "platform/singleton.h"

namespace Wux {
namespace {

// Intent data is a flat object; a little nesting is tolerated and dumped, never more.
constexpr int kMaxIntentDepth = 8;

constexpr std::int64_t kTicksPerDay = 86400 * Wux::DateTime::kTicksPerSecond;

/// The launching notification pays once per run: the scene holding the handler may be loaded
/// again and again (the main screen after every battle).
qv::ProcessValue<bool> launchIntentHandled{false};

Wux::DateTime localTicks(std::int64_t ticks) {
  return Wux::DateTime{std::clamp<std::int64_t>(ticks, 0, Wux::DateTime::kMaxTicks), Wux::DateTimeKind::Local};
}

/// A local wall-clock time of the device as a moment, with the zone's offset at that moment.
qv::NotificationTime toMoment(Wux::DateTime local) {
  const DeviceClock& device = TimeController::instance().deviceClock();
  auto utcAt = [&](std::chrono::seconds offset) {
    return Wux::DateTime{local.ticks - offset.count() * Wux::DateTime::kTicksPerSecond, Wux::DateTimeKind::Utc};
  };
  // Twice: the offset of the guess is right unless a daylight-saving change lies in between.
  const Wux::DateTime guess = utcAt(device.utcOffset(Wux::DateTime{local.ticks, Wux::DateTimeKind::Utc}));
  return utcAt(device.utcOffset(guess)).toSystemClock();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Hooks

void NotificationHandler::awake() { RegisterNotifications(); }

void NotificationHandler::start() {
  _today = TimeController::instance().currTime();
  qv::NotificationService& service = qv::NotificationService::instance();
  service.onNotificationReceived.add(
      [this](const qv::NotificationIntent& n) { handleNotificationClick(n.notification.intentData); }, this);
  if (auto intent = service.lastNotificationIntent(); intent && !launchIntentHandled) {
    launchIntentHandled = true;
    handleNotificationClick(intent->notification.intentData);
  }
  cancelAll();
}

void NotificationHandler::onDestroy() {
  if (qv::NotificationService* service = qv::NotificationService::installed())
    service->onNotificationReceived.removeAll(this);
}

void NotificationHandler::onApplicationPause(bool paused) {
  // Back in the foreground nothing changes: what was scheduled stays scheduled.
  if (!paused) return;
  cancelAll();
  scheduleNotifications();
}

// ---------------------------------------------------------------------------------------------
// The channel and scheduling

void NotificationHandler::RegisterNotifications() {
  qv::NotificationChannel channel;
  channel.id = channelId;
  channel.name = qv::productName();
  channel.description = kChannelDescription;
  channel.importance = qv::NotificationImportance::High;
  channel.canBypassDnd = false;
  channel.canShowBadge = false;
  channel.enableLights = false;
  channel.enableVibration = false;
  channel.vibrationPattern.clear();
  channel.lockScreenVisibility = qv::LockScreenVisibility::Private;
  qv::NotificationService::instance().registerChannel(channel);
}

void NotificationHandler::cancelAll() {
  qv::NotificationService& service = qv::NotificationService::instance();
  service.cancelAllNotifications();
  service.cancelAllDisplayedNotifications();
  service.cancelAllScheduledNotifications();
}

void NotificationHandler::CancelPreviousNotifications() {
  qv::NotificationService& service = qv::NotificationService::instance();
  service.cancelAllScheduledNotifications();
  service.cancelAllDisplayedNotifications();
}

Wux::DateTime NotificationHandler::nineOClockOf(Wux::DateTime day) {
  const std::int64_t midnight = day.ticks - day.ticks % kTicksPerDay;
  return Wux::DateTime{std::min(midnight + 9 * 3600 * Wux::DateTime::kTicksPerSecond, Wux::DateTime::kMaxTicks), day.kind};
}

void NotificationHandler::scheduleNotifications() {
  if (!_today.get()) return;
  const Wux::DateTime now = TimeController::instance().deviceClock().localNow();

  // Intended as it is: the come-back notification is only sent while the game clock runs ahead
  // of the device's (the diff is counted twice).
  const std::int64_t diff = _today.get()->ticks - now.ticks;
  if (diff > 0) {
    const Wux::DateTime t = localTicks(_today.get()->ticks + diff + kTicksPerDay);
    ScheduleNotification(nineOClockOf(t), AppMacros::LOCAL_TXT_STRUCK_TITLE, AppMacros::LOCAL_COMEBACK_NOTIF_TEXT,
                         AppMacros::NotifType::ComeBack, std::chrono::hours(24));
  }

  GameStateManager& gsm = GameStateManager::instance();
  // By the record's key, the fighter's id (a record's own playerId may be a stale 0).
  for (const auto& [id, info] : gsm.userInfo.playerInfo) {
    if (!info.isDead) continue;
    const TimeSpan r = gsm.remainingTimeForPlayer(id);
    if (r <= TimeSpan::zero()) continue;
    ScheduleNotification(localTicks(now.ticks + r.count()), AppMacros::Congratulations, AppMacros::PLAYER_REVIVED,
                         AppMacros::NotifType::PlayerHealed, TimeSpan::zero());
  }
}

std::string NotificationHandler::intentDataFor(AppMacros::NotifType notifType) {
  return R"({"title": "Notification", "data": ")" + std::to_string(static_cast<int>(notifType)) + R"("})";
}

void NotificationHandler::ScheduleNotification(Wux::DateTime date, const std::string& title,
                                               const std::string& message, AppMacros::NotifType notifType,
                                               TimeSpan repeatInterval) {
  qv::Notification n;
  n.title = title;
  n.text = message;
  n.smallIcon = kSmallIcon;
  n.largeIcon = kLargeIcon;
  n.fireTime = toMoment(date);
  if (repeatInterval > TimeSpan::zero())
    n.repeatInterval = std::max(std::chrono::seconds(1), std::chrono::duration_cast<std::chrono::seconds>(repeatInterval));
  n.shouldAutoCancel = true;
  n.intentData = intentDataFor(notifType);
  qv::NotificationService::instance().sendNotification(n, channelId);
}

// ---------------------------------------------------------------------------------------------
// Taps

bool NotificationHandler::parseNotifType(const std::string& text, int& type) {
  // A decimal integer: an optional minus sign and digits, nothing else, within int.
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, type);
  return ec == std::errc() && ptr == end;
}


bool NotificationHandler::parseIntentData(const std::string& intentData, Dictionary& out, std::string& error) {
  out.clear();
  qv::JsonFault fault;
  const std::optional<nlohmann::ordered_json> doc = qv::parseStrictJson(intentData, kMaxIntentDepth, fault);
  if (!doc && fault.kind != qv::JsonFault::Kind::Syntax) {
    error = "its intent data is not taken: " + fault.text();
    return false;
  }
  if (!doc || !doc->is_object()) {
    error = "its intent data is not a JSON object";
    return false;
  }
  for (const auto& [key, value] : doc->items())
    out[key] = value.is_string() ? value.get<std::string>()
                                 : value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return true;
}

void NotificationHandler::handleNotificationClick(const std::string& intentData) {
  Dictionary dictionary;
  std::string error;
  if (!parseIntentData(intentData, dictionary, error)) {
    qv::logWarning("Notification ignored: " + error);
    return;
  }
  handleNotification(dictionary);
}

void NotificationHandler::handleNotification(const Dictionary& dictionary) {
  auto it = dictionary.find("data");
  if (it == dictionary.end()) {
    qv::logWarning("Notification ignored: its intent data has no \"data\" member");
    return;
  }
  handleNotifType(it->second);
}

void NotificationHandler::handleNotifType(const std::string& text) {
  if (text.empty()) return;
  int type = 0;
  if (!parseNotifType(text, type)) {
    qv::logWarning("Notification ignored: its type is not a whole number");
    return;
  }
  if (type == static_cast<int>(AppMacros::NotifType::ComeBack))
    GameStateManager::instance().updateCoin(AppMacros::FREE_STRUCK_COINS);
  AnalyticsManager::instance().LogEvent(std::string(AnalyticsManager::LOG_OPEN_NOTIF) + text);
}

}  // namespace Wux
