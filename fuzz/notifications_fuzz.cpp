// libFuzzer target for the notifications' outside text: the schedule kept in the key-value store
// (which may hold anything after a crash or a hand edit) and a tapped notification's intent data.
//
// The first input byte picks the form of the rest: even, a stored schedule; odd, intent data.
// Besides crashes, undefined behaviour and leaks, it stops on a broken invariant:
// - a refused schedule or intent data says why;
// - a schedule read has ids from 1 up below its next id, positive repeats, and written back it
//   reads back equal; the service started on it delivers with every repeat moved past now;
// - intent data read, written back as an object of texts, reads back equal; a notification
//   type read is written and read back as the same number.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/services/notification_handler.h"
#include "platform/kvstore.h"
#include "platform/log.h"
#include "platform/services/memory_store.h"
#include "platform/services/notifications_store.h"
#include "platform/singleton.h"

namespace {

[[noreturn]] void broken(const char* invariant) {
  std::fprintf(stderr, "notifications_fuzz: broken invariant: %s\n", invariant);
  std::abort();
}

bool same(const qv::NotificationIntent& a, const qv::NotificationIntent& b) {
  const qv::Notification& x = a.notification;
  const qv::Notification& y = b.notification;
  return a.id == b.id && a.channel == b.channel && x.title == y.title && x.text == y.text &&
         x.smallIcon == y.smallIcon && x.largeIcon == y.largeIcon && x.fireTime == y.fireTime &&
         x.repeatInterval == y.repeatInterval && x.shouldAutoCancel == y.shouldAutoCancel &&
         x.intentData == y.intentData;
}

bool same(const std::vector<qv::NotificationIntent>& a, const std::vector<qv::NotificationIntent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}

bool validUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

bool allUtf8(const std::vector<qv::NotificationIntent>& list) {
  for (const auto& n : list)
    for (const std::string* s : {&n.channel, &n.notification.title, &n.notification.text, &n.notification.smallIcon,
                                 &n.notification.largeIcon, &n.notification.intentData})
      if (!validUtf8(*s)) return false;
  return true;
}

void schedule(const std::string& text) {
  qv::NotificationSchedule read;
  std::string error;
  if (!qv::parseNotificationSchedule(text, read, error)) {
    if (error.empty()) broken("a refused schedule says why");
    return;
  }
  for (const auto* list : {&read.scheduled, &read.displayed})
    for (const auto& n : *list) {
      if (n.id < 1) broken("a stored id is from 1 up");
      if (read.nextId != 1 && n.id >= read.nextId) broken("the next id is above every stored one");
      if (n.notification.repeatInterval && n.notification.repeatInterval->count() <= 0) broken("a repeat is positive");
    }
  if (read.nextId < 1) broken("the next id is from 1 up");

  if (allUtf8(read.scheduled) && allUtf8(read.displayed)) {
    qv::NotificationSchedule again;
    std::string why;
    if (!qv::parseNotificationSchedule(qv::notificationScheduleText(read), again, why) || again.skipped != 0 ||
        again.nextId != read.nextId || !same(again.scheduled, read.scheduled) || !same(again.displayed, read.displayed))
      broken("a schedule written back reads back equal");
  }

  // The service on this stored schedule, delivering now and a long while later.
  qv::prefs().deleteAll();
  qv::prefs().setString(qv::StoredNotificationService::kStoreKey, text);
  auto now = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'714'550'400'000));
  qv::StoredNotificationService service([&now] { return now; });
  if (service.scheduled().size() != read.scheduled.size() || service.displayed().size() != read.displayed.size())
    broken("the service starts with the schedule read");
  service.deliverOverdue();
  for (const auto step : {std::chrono::hours(1), std::chrono::hours(24 * 365 * 40)}) {
    for (const auto& n : service.scheduled())
      if (n.notification.fireTime <= now) broken("what is still scheduled after a delivery comes due later");
    now += step;
    service.poll(true);
  }
  for (const auto& n : service.scheduled())
    if (n.notification.fireTime <= now) broken("what is still scheduled after a delivery comes due later");
}

void intent(const std::string& text) {
  Wux::NotificationHandler::Dictionary read;
  std::string error;
  if (!Wux::NotificationHandler::parseIntentData(text, read, error)) {
    if (error.empty()) broken("refused intent data says why");
    return;
  }
  nlohmann::json object = nlohmann::json::object();
  bool utf8 = true;
  for (const auto& [key, value] : read) {
    object[key] = value;
    utf8 = utf8 && validUtf8(key) && validUtf8(value);
  }
  if (utf8) {
    Wux::NotificationHandler::Dictionary again;
    std::string why;
    if (!Wux::NotificationHandler::parseIntentData(object.dump(), again, why) || again != read)
      broken("intent data written back reads back equal");
  }
  auto data = read.find("data");
  int type = 0;
  if (data == read.end() || !Wux::NotificationHandler::parseNotifType(data->second, type)) return;
  int back = 0;
  if (!Wux::NotificationHandler::parseNotifType(std::to_string(type), back) || back != type)
    broken("a notification type is written and read back as the same number");
  if (type >= 0 && type <= static_cast<int>(Wux::AppMacros::NotifType::PlayerHealed)) {
    Wux::NotificationHandler::Dictionary sent;
    const std::string own = Wux::NotificationHandler::intentDataFor(static_cast<Wux::AppMacros::NotifType>(type));
    if (!Wux::NotificationHandler::parseIntentData(own, sent, error) || sent["data"] != std::to_string(type))
      broken("the game's own intent data names its type");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::setStderrLogEnabled(false);
  qv::Singleton<qv::KvStore>::emplace<qv::MemoryStore>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1)
    intent(text);
  else
    schedule(text);
  return 0;
}
