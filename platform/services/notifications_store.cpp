/*
 * Keeps a schedule of notifications in the key-value store and hands each one over once the clock
 * has reached its fire time. An entry starts in scheduled_; deliver() copies it to displayed_, the
 * tray, then erases it or moves a repeating one to its next occurrence. Sends, cancels and
 * deliveries end in save(), which rewrites the whole schedule as one JSON text; the constructor
 * reads it back through load(). No timer is involved: the pump reaches deliver() through poll() at
 * the start of a frame. Channels are not stored, so a run has to register them before it sends.
 */
#include "platform/services/notifications_store.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json.h"
#include "platform/kvstore.h"
#include "platform/log.h"
#include "platform/singleton.h"
#include "platform/trace.h"

namespace qv {

// ---------------------------------------------------------------------------------------------
// The process-wide service

NotificationService& NotificationService::instance() {
  // The service is made on first use, and its constructor already reads prefs(). Code that wants
  // another service or another store has to set it before the first call here.
  if (NotificationService* s = Singleton<NotificationService>::get()) return *s;
  return Singleton<NotificationService>::emplace<StoredNotificationService>();
}

void NotificationService::install(std::unique_ptr<NotificationService> service) {
  Singleton<NotificationService>::set(std::move(service));
}

// Unlike instance(), this creates nothing, so the result is null while no service is there.
NotificationService* NotificationService::installed() { return Singleton<NotificationService>::get(); }

// ---------------------------------------------------------------------------------------------
// Helpers

namespace {

using Json = nlohmann::json;
using Millis = std::chrono::milliseconds;

// The stored schedule nests three levels (lists of notifications); a deeper one is not ours.
constexpr int kMaxStoredDepth = 8;

// A stored time lies within 2^62 ns of 1970 (about 146 years either way), a repeat within 2^61 ns.
constexpr std::int64_t kFireLimitMs = (std::int64_t{1} << 62) / 1'000'000;
// Works out to 2305843009 s, about 73 years. The limit is tighter than the one for times because
// deliver() adds an interval to the current time, and that sum has to fit the clock too.
constexpr std::int64_t kRepeatLimitS = (std::int64_t{1} << 61) / 1'000'000'000;

// Drops what is below a millisecond, so a fire time read back from the store can differ from the
// one sent by less than 1 ms.
std::int64_t toMillis(NotificationTime t) {
  return std::chrono::duration_cast<Millis>(t.time_since_epoch()).count();
}

// The step to the clock's finer unit multiplies, so the caller checks ms against kFireLimitMs
// first.
NotificationTime fromMillis(std::int64_t ms) { return NotificationTime(std::chrono::duration_cast<NotificationTime::duration>(Millis(ms))); }

const char* deliveryName(StoredNotificationService::Delivery how) {
  switch (how) {
    case StoredNotificationService::Delivery::WhileAway: return "away";
    case StoredNotificationService::Delivery::InBackground: return "background";
    case StoredNotificationService::Delivery::WhileRunning: return "running";
  }
  // Reached only for a value outside the enum; the switch has no default.
  return "?";
}

// The keys here are the ones fromJson() looks up, so a renamed key makes it refuse the entries
// already stored.
Json toJson(const NotificationIntent& n) {
  Json j;
  j["id"] = n.id;
  j["channel"] = n.channel;
  j["title"] = n.notification.title;
  j["text"] = n.notification.text;
  j["small_icon"] = n.notification.smallIcon;
  j["large_icon"] = n.notification.largeIcon;
  j["fire_ms"] = toMillis(n.notification.fireTime);
  // Written only for a repeating notification; fromJson() reads a missing key as "does not
  // repeat".
  if (n.notification.repeatInterval) j["repeat_s"] = n.notification.repeatInterval->count();
  j["auto_cancel"] = n.notification.shouldAutoCancel;
  j["data"] = n.notification.intentData;
  return j;
}

/// One stored entry; false for anything that is not one (the store may hold any text).
bool fromJson(const Json& j, NotificationIntent& out) {
  if (!j.is_object()) return false;
  // Copies a required string member; a missing key or another type fails the whole entry. An empty
  // string is accepted.
  auto text = [&](const char* key, std::string& field) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    field = it->get<std::string>();
    return true;
  };
  auto id = j.find("id");
  auto fire = j.find("fire_ms");
  auto autoCancel = j.find("auto_cancel");
  if (id == j.end() || !id->is_number_integer() || fire == j.end() || !fire->is_number_integer() ||
      autoCancel == j.end() || !autoCancel->is_boolean())
    return false;
  // Filled on the side and moved to out at the very end, so a refused entry leaves out as it was.
  NotificationIntent n;
  const std::int64_t idValue = id->get<std::int64_t>();
  // Ids begin at 1, since 0 is what sendNotification() returns for a refusal. The upper bound
  // keeps the cast to int exact.
  if (idValue <= 0 || idValue > std::numeric_limits<int>::max()) return false;
  n.id = static_cast<int>(idValue);
  // The clock counts nanoseconds in 64 bits: a time or repeat further out would overflow it, and
  // so would the step to the next occurrence after now.
  const std::int64_t ms = fire->get<std::int64_t>();
  if (ms < -kFireLimitMs || ms > kFireLimitMs) return false;
  n.notification.fireTime = fromMillis(ms);
  n.notification.shouldAutoCancel = autoCancel->get<bool>();
  if (!text("channel", n.channel) || !text("title", n.notification.title) || !text("text", n.notification.text) ||
      !text("small_icon", n.notification.smallIcon) || !text("large_icon", n.notification.largeIcon) ||
      !text("data", n.notification.intentData))
    return false;
  // The one optional member. If it is there it must be valid: a zero or negative repeat refuses
  // the entry, because deliver() divides by the interval.
  if (auto repeat = j.find("repeat_s"); repeat != j.end()) {
    if (!repeat->is_number_integer()) return false;
    const std::int64_t s = repeat->get<std::int64_t>();
    if (s <= 0 || s > kRepeatLimitS) return false;
    n.notification.repeatInterval = std::chrono::seconds(s);
  }
  out = std::move(n);
  return true;
}

void traceEntry(const char* action, const NotificationIntent& n, const char* when = nullptr) {
  TraceFields f{{"action", std::string(action)},
                {"id", std::int64_t{n.id}},
                {"channel", n.channel},
                {"title", n.notification.title},
                {"text", n.notification.text},
                {"fire", formatNotificationTime(n.notification.fireTime)}};
  // The field is emitted as null for a single notification, so each entry line has the same fields
  // up to "when".
  if (n.notification.repeatInterval)
    f.emplace_back("repeat_s", std::int64_t{n.notification.repeatInterval->count()});
  else
    f.emplace_back("repeat_s", nullptr);
  f.emplace_back("data", n.notification.intentData);
  // Only deliveries pass a value; "schedule" lines go without the field.
  if (when) f.emplace_back("when", std::string(when));
  trace::emit("notification", f);
}

void traceCancel(const char* what, size_t scheduled, size_t displayed) {
  trace::emit("notification", {{"action", std::string("cancel")},
                               {"what", std::string(what)},
                               {"scheduled", static_cast<std::int64_t>(scheduled)},
                               {"displayed", static_cast<std::int64_t>(displayed)}});
}

}  // namespace

std::string formatNotificationTime(NotificationTime t) {
  // floor rounds to the earlier second before 1970 as well: half a second before the epoch becomes
  // -1 and prints as 1969-12-31T23:59:59Z, where a plain cast would give 0.
  const std::time_t secs = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
  std::tm utc{};
  if (!gmtime_r(&secs, &utc)) return "?";
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

// ---------------------------------------------------------------------------------------------
// The service

StoredNotificationService::StoredNotificationService(Clock clock) {
  // Loading delivers nothing: entries that are already overdue stay in scheduled_ until
  // deliverOverdue() or poll() runs.
  setClock(std::move(clock));
  load();
}

void StoredNotificationService::setClock(Clock clock) {
  // An empty function is replaced by the system clock, because now() and deliver() call clock_
  // without checking it.
  clock_ = clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); });
}

// The pointer leads into channels_, so a later registerChannel() may invalidate it by growing the
// vector.
const NotificationChannel* StoredNotificationService::channel(std::string_view id) const {
  for (const auto& c : channels_)
    if (c.id == id) return &c;
  return nullptr;
}

void StoredNotificationService::registerChannel(const NotificationChannel& channel) {
  if (channel.id.empty()) {
    logError("Notification channel not registered: it has no id");
    return;
  }
  // Registering an id again replaces the channel in place, so an id occurs once in the list.
  auto it = std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel.id; });
  if (it != channels_.end())
    *it = channel;
  else
    channels_.push_back(channel);
  trace::emit("notification", {{"action", std::string("channel")},
                               {"id", channel.id},
                               {"name", channel.name},
                               {"importance", std::int64_t{static_cast<int>(channel.importance)}}});
}

// Returns the new id, or 0 if nothing was scheduled. A fire time that has already passed is
// accepted and comes due at the next delivery.
int StoredNotificationService::sendNotification(const Notification& notification, std::string_view channelId) {
  if (!channel(channelId)) {
    logError("Notification \"" + notification.title + "\" not sent: no channel \"" + std::string(channelId) + "\"");
    return 0;
  }
  // The remainder in deliver() would divide by zero for an interval of 0.
  if (notification.repeatInterval && notification.repeatInterval->count() <= 0) {
    logError("Notification \"" + notification.title + "\" not sent: its repeat interval is not above zero");
    return 0;
  }
  NotificationIntent n{nextId_++, std::string(channelId), notification};
  if (nextId_ <= 0) nextId_ = 1;  // wrapped after two billion notifications
  // Saved at once rather than at exit, so the entry outlives a run that ends abruptly, as far as
  // the store itself is lasting.
  scheduled_.push_back(n);
  save();
  traceEntry("schedule", n);
  return n.id;
}

void StoredNotificationService::cancelAllNotifications() {
  // Traced before the lists are cleared, since the line reports how many entries are removed.
  traceCancel("all", scheduled_.size(), displayed_.size());
  scheduled_.clear();
  displayed_.clear();
  save();
}

void StoredNotificationService::cancelAllDisplayedNotifications() {
  // The 0 says that no scheduled entry was removed, not that none exist.
  traceCancel("displayed", 0, displayed_.size());
  displayed_.clear();
  save();
}

void StoredNotificationService::cancelAllScheduledNotifications() {
  traceCancel("scheduled", scheduled_.size(), 0);
  scheduled_.clear();
  save();
}

// Works in two passes: the first collects what is due and advances or erases it in scheduled_, the
// second updates the tray, saves and tells the listeners. Within a batch the order is that of
// scheduled_, not of fire times.
size_t StoredNotificationService::deliver(Delivery how) {
  // Read once, so the whole batch is judged against the same moment.
  const NotificationTime now = clock_();
  std::vector<NotificationIntent> due;
  for (auto it = scheduled_.begin(); it != scheduled_.end();) {
    Notification& n = it->notification;
    if (n.fireTime > now) {
      ++it;
      continue;
    }
    // Copied before fireTime moves on, so the tray, the presenter and the app see the time that
    // was due, not the next one.
    due.push_back(*it);
    if (n.repeatInterval) {
      // One delivery for every occurrence missed, as the phone does: the next one is the first
      // after now.
      // now + (interval - (now - fire) % interval): the same step as fire + k·interval, without an
      // intermediate beyond the clock.
      const auto interval = std::chrono::duration_cast<NotificationTime::duration>(*n.repeatInterval);
      // With fire time 0, interval 10 and now 25, the remainder is 5 and the next time is 25 + 5 =
      // 30. At now 20 the remainder is 0 and the next is again 30, so it lies after now and cannot
      // come due twice in one pass.
      n.fireTime = now + (interval - (now - n.fireTime) % interval);
      ++it;
    } else {
      it = scheduled_.erase(it);
    }
  }
  // The usual result of a frame; returning here avoids rewriting the store each time.
  if (due.empty()) return 0;
  for (const auto& n : due) {
    // A repeat replaces its earlier showing in the tray.
    std::erase_if(displayed_, [&](const NotificationIntent& d) { return d.id == n.id; });
    displayed_.push_back(n);
  }
  // Saved before any outside code is called, so what the presenter or a handler does next builds
  // on a stored state. The loops below run over the local due list, which sends and cancels made
  // from there do not touch.
  save();
  for (const auto& n : due) {
    traceEntry("deliver", n, deliveryName(how));
    if (how == Delivery::WhileAway)
      logDebug("Notification while away: " + n.notification.title + " - " + n.notification.text);
  }
  if (presenter_) presenter_(due, how);
  // Only a foreground delivery raises the event; the other two reach the tray and the presenter
  // alone.
  if (how == Delivery::WhileRunning)
    for (const auto& n : due) onNotificationReceived.raise(n);
  return due.size();
}

void StoredNotificationService::launchWithIntentData(std::string intentData) {
  NotificationIntent intent;
  auto it = std::find_if(displayed_.begin(), displayed_.end(),
                         [&](const NotificationIntent& d) { return d.notification.intentData == intentData; });
  if (it != displayed_.end()) {
    // Copied before the erase below, which ends the life of the entry. If several carry the same
    // data, the search has found the oldest.
    intent = *it;
    if (it->notification.shouldAutoCancel) {
      displayed_.erase(it);
      save();
    }
  } else {
    intent.notification.intentData = std::move(intentData);
  }
  trace::emit("notification", {{"action", std::string("launch")},
                               {"id", std::int64_t{intent.id}},
                               {"data", intent.notification.intentData}});
  // Held in memory only: save() does not write it, so it lasts for this run.
  launchIntent_ = std::move(intent);
}

// ---------------------------------------------------------------------------------------------
// The stored schedule

std::string notificationScheduleText(const NotificationSchedule& schedule) {
  Json doc;
  doc["next_id"] = schedule.nextId;
  doc["scheduled"] = Json::array();
  for (const auto& n : schedule.scheduled) doc["scheduled"].push_back(toJson(n));
  doc["displayed"] = Json::array();
  for (const auto& n : schedule.displayed) doc["displayed"].push_back(toJson(n));
  // Replaces invalid UTF-8 in a title or text with the replacement character; the default handler
  // would throw and the schedule would not be saved.
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool parseNotificationSchedule(std::string_view text, NotificationSchedule& out, std::string& error) {
  out = {};
  JsonFault fault;
  const std::optional<nlohmann::ordered_json> parsed = parseStrictJson(text, kMaxStoredDepth, fault);
  // A failed parse becomes a null document, which the check below turns away.
  const Json doc = parsed ? Json(*parsed) : Json();
  if (!parsed || !doc.is_object()) {
    error = "the stored schedule is unreadable";
    return false;
  }
  // Tracks the largest id over both lists, since a delivered notification keeps its id in the
  // tray.
  int highest = 0;
  auto readList = [&](const char* key, std::vector<NotificationIntent>& list) {
    auto found = doc.find(key);
    // A missing list counts as empty, while one of the wrong type adds a single skip whatever it
    // holds.
    if (found == doc.end()) return;
    if (!found->is_array()) {
      ++out.skipped;
      return;
    }
    for (const Json& entry : *found) {
      NotificationIntent n;
      if (!fromJson(entry, n)) {
        ++out.skipped;
        continue;
      }
      highest = std::max(highest, n.id);
      list.push_back(std::move(n));
    }
  };
  readList("scheduled", out.scheduled);
  readList("displayed", out.displayed);
  if (auto next = doc.find("next_id"); next != doc.end() && next->is_number_integer()) {
    const std::int64_t v = next->get<std::int64_t>();
    if (v > 0 && v <= std::numeric_limits<int>::max()) out.nextId = static_cast<int>(v);
  }
  // A stored next_id that is missing or too low is raised: with 3 stored and 7 the highest id, the
  // next is 8. At the largest int, highest + 1 would overflow, so numbering starts over at 1.
  if (highest == std::numeric_limits<int>::max())
    out.nextId = 1;
  else
    out.nextId = std::max(out.nextId, highest + 1);
  return true;
}

void StoredNotificationService::save() const {
  NotificationSchedule schedule;
  schedule.nextId = nextId_;
  schedule.scheduled = scheduled_;
  schedule.displayed = displayed_;
  prefs().setString(kStoreKey, notificationScheduleText(schedule));
}

void StoredNotificationService::load() {
  KvStore& store = prefs();
  // Nothing stored yet is the normal first start and gives no warning.
  if (!store.hasKey(kStoreKey)) return;
  NotificationSchedule schedule;
  std::string error;
  // On failure the members keep their initial values, and the old text stays in the store until
  // the next save() overwrites it.
  if (!parseNotificationSchedule(store.getString(kStoreKey), schedule, error)) {
    logWarning("Notifications: " + error + "; starting without one");
    return;
  }
  scheduled_ = std::move(schedule.scheduled);
  displayed_ = std::move(schedule.displayed);
  nextId_ = schedule.nextId;
  if (schedule.skipped)
    logWarning("Notifications: " + std::to_string(schedule.skipped) + " unreadable stored entries dropped");
}

}  // namespace qv

namespace qv {

void NotificationPump::beginFrame(Engine& engine) {
  // Asks for the installed service so that a frame never creates one. The cast gives null for no
  // service or another kind, and the frame then does nothing.
  if (auto* service = dynamic_cast<StoredNotificationService*>(NotificationService::installed()))
    service->poll(!engine.applicationPaused());
}

}  // namespace qv
