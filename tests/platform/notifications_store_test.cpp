/*
 * Tests the notification service that keeps its schedule in the key-value store, on a clock that
 * the tests move by hand. A notification is sent to a registered channel, waits in the schedule,
 * and moves to the tray of displayed ones when a poll or the overdue check finds it due. The
 * fixture records what the presenter was shown and what the running game received, which differ
 * when the game is closed or in the background. Replacing the service while the store stays plays
 * the part of a restart.
 */
#include "platform/services/notifications_store.h"

#include <gmock/gmock.h>

#include "app/options.h"
#include "game/services/trace_capture.h"
#include "platform/services/memory_store.h"
#include "platform/kvstore.h"
#include "platform/log.h"
#include "platform/singleton.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

const NotificationTime kStart = std::chrono::system_clock::from_time_t(1714550400);  // 2024-05-01T08:00:00Z

/// A service on a clock the test moves, over the in-memory store, with a "Wux" channel.
class NotificationStoreTest : public EngineTest {
 protected:
  // The default values of the members are set before this body runs, so the clock and the lists
  // are ready when the service is made.
  NotificationStoreTest() { service = &make(); }

  StoredNotificationService& make() {
    // The clock reads the fixture's own time on each call, so a test moves time by assigning to
    // it.
    auto s = std::make_unique<StoredNotificationService>([this] { return now; });
    // Taken before the move, because the pointer is empty once the service has been handed over.
    StoredNotificationService& ref = *s;
    NotificationService::install(std::move(s));
    NotificationChannel channel;
    channel.id = "Wux";
    channel.name = "QOVLAN";
    // Done for each new service, after a restart too: sending to a channel that is not registered
    // is refused.
    ref.registerChannel(channel);
    ref.setPresenter([this](const std::vector<NotificationIntent>& shown, StoredNotificationService::Delivery how) {
      for (const auto& n : shown) presented.emplace_back(n.notification.title, how);
    });
    ref.onNotificationReceived.add([this](const NotificationIntent& n) { received.push_back(n.notification.title); });
    return ref;
  }
  /// The game closes and starts again: a new service reads the store.
  StoredNotificationService& restart() {
    // Emptied first, so that what is recorded afterwards comes from the new service alone.
    presented.clear();
    received.clear();
    service = &make();
    return *service;
  }

  // Without a repeat the notification fires once. All notes carry the same intent data, so a test
  // that picks one out by its data has to change it.
  static Notification note(std::string title, NotificationTime fire, std::optional<seconds> repeat = {}) {
    Notification n;
    n.title = std::move(title);
    // Built from the member, since the parameter has been moved from by now.
    n.text = "text of " + n.title;
    n.fireTime = fire;
    n.repeatInterval = repeat;
    n.shouldAutoCancel = true;
    n.intentData = R"({"title": "Notification", "data": "1"})";
    return n;
  }
  static std::vector<std::string> titles(const std::vector<NotificationIntent>& list) {
    std::vector<std::string> out;
    for (const auto& n : list) out.push_back(n.notification.title);
    return out;
  }

  NotificationTime now = kStart;
  StoredNotificationService* service = nullptr;
  std::vector<std::pair<std::string, StoredNotificationService::Delivery>> presented;
  std::vector<std::string> received;
};

using Delivery = StoredNotificationService::Delivery;

TEST_F(NotificationStoreTest, WhatCameDueWhileClosedIsDeliveredAtTheNextStart) {
  service->sendNotification(note("once", kStart + hours(1)), "Wux");
  service->sendNotification(note("daily", kStart + hours(2), hours(24)), "Wux");
  service->sendNotification(note("later", kStart + hours(60)), "Wux");

  // 51 hours after the start: "once" (1 h) and "daily" (2 h) are overdue, "later" (60 h) is not.
  now = kStart + hours(3) + hours(48);  // the game stays closed for two days
  StoredNotificationService& next = restart();
  EXPECT_EQ(next.deliverOverdue(), 2u);

  EXPECT_THAT(presented, ElementsAre(std::pair{std::string("once"), Delivery::WhileAway},
                                     std::pair{std::string("daily"), Delivery::WhileAway}));
  EXPECT_THAT(received, IsEmpty()) << "the game was not running";
  EXPECT_THAT(titles(next.displayed()), ElementsAre("once", "daily"));
  // The repeat that missed two days comes once, and next at its first time after now.
  ASSERT_THAT(titles(next.scheduled()), ElementsAre("daily", "later"));
  // The daily one was due at 2, 26 and 50 hours. The first of its times after hour 51 is hour 74,
  // which is 2 + 72.
  EXPECT_EQ(next.scheduled()[0].notification.fireTime, kStart + hours(2) + hours(72));
  EXPECT_EQ(next.scheduled()[1].notification.fireTime, kStart + hours(60));
  EXPECT_EQ(next.scheduled()[0].notification.intentData, R"({"title": "Notification", "data": "1"})");
}

TEST_F(NotificationStoreTest, ADueNotificationIsReceivedOnlyInTheForeground) {
  service->sendNotification(note("first", kStart + minutes(1)), "Wux");
  service->sendNotification(note("second", kStart + minutes(2)), "Wux");
  EXPECT_EQ(service->poll(true), 0u) << "nothing is due yet";

  now = kStart + minutes(1);
  // The argument says whether the game is in the foreground. In both cases the notification is
  // delivered and counted, but only the foreground tells the game.
  EXPECT_EQ(service->poll(false), 1u);
  EXPECT_THAT(received, IsEmpty()) << "in the background it only goes to the tray";
  now = kStart + minutes(2);
  EXPECT_EQ(service->poll(true), 1u);
  EXPECT_THAT(received, ElementsAre("second"));
  EXPECT_THAT(titles(service->displayed()), ElementsAre("first", "second"));
  EXPECT_EQ(service->poll(true), 0u) << "delivered once";
}

TEST_F(NotificationStoreTest, PumpDeliversAtTheStartOfAFrame) {
  NotificationPump pump;
  engine.addSystem(pump, SystemPriority::Services);
  service->sendNotification(note("due", kStart + seconds(1)), "Wux");
  frames(1);
  EXPECT_THAT(received, IsEmpty());
  now += seconds(1);
  // A paused application counts as background, so the pump delivers to the tray and the game hears
  // nothing.
  engine.setApplicationPaused(true);
  frames(1);
  EXPECT_THAT(received, IsEmpty());
  EXPECT_THAT(titles(service->displayed()), ElementsAre("due"));
  // The pump is a local object, so the engine has to let go of it before it is destroyed.
  engine.removeSystem(pump);
}

TEST_F(NotificationStoreTest, RefusesWhatItCannotShow) {
  LogCapture logs;
  // An id of 0 means that nothing was sent; real ids are above 0.
  EXPECT_EQ(service->sendNotification(note("lost", kStart), "Other"), 0);
  EXPECT_TRUE(logs.has(LogLevel::Error, "Notification \"lost\" not sent: no channel \"Other\""));
  EXPECT_EQ(service->sendNotification(note("zero", kStart, seconds(0)), "Wux"), 0);
  EXPECT_EQ(service->sendNotification(note("negative", kStart, seconds(-5)), "Wux"), 0);
  EXPECT_THAT(service->scheduled(), IsEmpty());
  // A fire time equal to the present is accepted. It comes due at the next poll.
  EXPECT_GT(service->sendNotification(note("fine", kStart), "Wux"), 0);
}

TEST_F(NotificationStoreTest, CancellingScheduledAndDisplayedSeparately) {
  service->sendNotification(note("shown", kStart), "Wux");
  service->poll(false);
  service->sendNotification(note("pending", kStart + hours(1)), "Wux");

  // Starts only now, so the lines of the sends and the delivery above are not among those checked
  // at the end.
  TraceCapture trace;
  service->cancelAllDisplayedNotifications();
  EXPECT_THAT(titles(service->scheduled()), ElementsAre("pending"));
  EXPECT_THAT(service->displayed(), IsEmpty());

  // The one pending notification is an hour away, so this delivers nothing and adds no line to the
  // trace.
  service->poll(false);
  service->sendNotification(note("shown again", kStart), "Wux");
  service->poll(false);
  service->cancelAllScheduledNotifications();
  EXPECT_THAT(service->scheduled(), IsEmpty());
  EXPECT_THAT(titles(service->displayed()), ElementsAre("shown again"));

  service->cancelAllNotifications();
  EXPECT_THAT(service->displayed(), IsEmpty());
  EXPECT_THAT(restart().scheduled(), IsEmpty()) << "the store forgot them too";

  std::vector<std::string> actions;
  for (const auto& line : trace.lines("notification"))
    actions.push_back(line["action"].get<std::string>() + (line.contains("what") ? ":" + line["what"].get<std::string>() : ""));
  // The last entry comes from the restart, which registers the channel on the new service.
  EXPECT_THAT(actions, ElementsAre("cancel:displayed", "schedule", "deliver", "cancel:scheduled", "cancel:all",
                                   "channel"));
}

TEST_F(NotificationStoreTest, ScheduleTraceLineCarriesTheNotification) {
  TraceCapture trace;
  const int id = service->sendNotification(note("Struck?", kStart + hours(25), hours(24)), "Wux");
  auto lines = trace.lines("notification");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["id"], id);
  EXPECT_EQ(lines[0]["channel"], "Wux");
  EXPECT_EQ(lines[0]["title"], "Struck?");
  // 25 hours after 08:00 on the first of May is 09:00 on the second.
  EXPECT_EQ(lines[0]["fire"], "2024-05-02T09:00:00Z");
  EXPECT_EQ(lines[0]["repeat_s"], 86400);
  EXPECT_EQ(lines[0]["data"], R"({"title": "Notification", "data": "1"})");
}

TEST_F(NotificationStoreTest, AnUnreadableStoredScheduleIsDropped) {
  struct Case {
    const char* what;
    std::string stored;
    size_t kept;
  };
  // A complete entry that is due exactly at the start time. The cases below cut it open: dropping
  // its closing brace lets a repeat be added, and splitting it around the time lets another number
  // be put in.
  const std::string good = R"({"id": 4, "channel": "Wux", "title": "t", "text": "x", "small_icon": "", "large_icon": "",
                               "fire_ms": 1714550400000, "auto_cancel": true, "data": "{}"})";
  // 64 bits of nanoseconds reach about 292 years, or 9.2e18. Both 2^52 ms and 4503599627370 s come
  // to about 4.5e21 ns, so turning them into clock time would overflow. Such an entry is dropped
  // on its own, as the wrongly shaped ones are, and the good entry beside those is kept.
  const Case cases[] = {
      {"not JSON", "{{{", 0},
      {"not an object", "[1, 2]", 0},
      {"entries of the wrong shape", R"({"scheduled": [{"id": "4"}, 7, null, )" + good + "]}", 1},
      {"a repeat of zero", R"({"scheduled": [)" + good.substr(0, good.size() - 1) + R"(, "repeat_s": 0}]})", 0},
      {"a time far outside the clock", R"({"scheduled": [{"id": 1, "channel": "", "title": "", "text": "",
          "small_icon": "", "large_icon": "", "fire_ms": 9000000000000000000, "auto_cancel": false, "data": ""}]})", 0},
      // The clock counts nanoseconds in 64 bits: 2^52 ms is far beyond it, and so is a repeat of
      // 140,000 years.
      {"a time beyond the clock's nanoseconds", R"({"scheduled": [)" + good.substr(0, good.find("1714550400000")) +
                                                    "4503599627370496" + good.substr(good.find(", \"auto_cancel\"")) + "]}", 0},
      {"a repeat beyond the clock's nanoseconds",
       R"({"scheduled": [)" + good.substr(0, good.size() - 1) + R"(, "repeat_s": 4503599627370}]})", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs().setString(StoredNotificationService::kStoreKey, c.stored);
    LogCapture logs;
    StoredNotificationService& s = restart();
    EXPECT_EQ(s.scheduled().size(), c.kept);
    // One warning for each load, not for each entry: the case with three misshapen entries also
    // gives just one.
    EXPECT_EQ(logs.count(LogLevel::Warning), 1u);
    // New ids never repeat a stored one.
    EXPECT_GT(s.sendNotification(note("new", kStart), "Wux"), c.kept ? 4 : 0);
  }
}

TEST_F(NotificationStoreTest, LaunchingFromTheTrayTakesThatNotification) {
  Notification healed = note("healed", kStart);
  healed.intentData = R"({"title": "Notification", "data": "6"})";
  service->sendNotification(note("come back", kStart), "Wux");
  service->sendNotification(healed, "Wux");
  now += seconds(1);
  StoredNotificationService& next = restart();
  // Moves both into the tray, where the launch then looks for the one that was tapped.
  next.deliverOverdue();

  // Both are in the tray, and the data alone tells them apart: "6" belongs to "healed", "1" to the
  // other.
  next.launchWithIntentData(R"({"title": "Notification", "data": "6"})");
  ASSERT_TRUE(next.lastNotificationIntent());
  EXPECT_EQ(next.lastNotificationIntent()->notification.title, "healed");
  EXPECT_THAT(titles(next.displayed()), ElementsAre("come back")) << "a tap removes it from the tray";

  // Data that matches nothing in the tray is not ignored. The game gets an intent with id 0 that
  // carries the data as given.
  next.launchWithIntentData("not from us");
  EXPECT_EQ(next.lastNotificationIntent()->id, 0);
  EXPECT_EQ(next.lastNotificationIntent()->notification.intentData, "not from us");
}

TEST(NotificationOptions, NotificationIntentIsPassedOnAsItIs) {
  std::string error;
  auto o = app::parseOptions({"--headless", "--notification-intent", R"({"title": "Notification", "data": "1"})"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->notificationIntent, R"({"title": "Notification", "data": "1"})");
  // The option needs a value after it, and parsing fails without one. Leaving the option out is
  // fine and leaves the intent unset.
  EXPECT_FALSE(app::parseOptions({"--notification-intent"}, error));
  EXPECT_FALSE(app::parseOptions({}, error)->notificationIntent);
}

}  // namespace
}  // namespace qv::test
