#include "game/services/notification_handler.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>

#include "game/services/analytics_fixture.h"
#include "game/services/loopback_http.h"
#include "game/state/game_state_manager.h"
#include "platform/services/notifications_store.h"
#include "platform/kvstore.h"
#include "platform/log.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Wux::DateTime;
using Wux::DateTimeKind;
using Wux::GameStateManager;
using Wux::NotificationHandler;
using Wux::PlayerInfo;
using Wux::TimeController;

constexpr std::int64_t kHour = 3600 * DateTime::kTicksPerSecond;
constexpr const char* kComeBackIntent = R"({"title": "Notification", "data": "1"})";
constexpr const char* kHealedIntent = R"({"title": "Notification", "data": "6"})";

DateTime utc(std::string_view iso) { return *TimeController::parseTimestamp(iso); }

/// A device clock that stands still until a test moves it, three hours east of UTC.
class ZoneClock final : public Wux::DeviceClock {
 public:
  explicit ZoneClock(DateTime utcNow) : now(utcNow) {}
  DateTime utcNow() const override { return now; }
  std::chrono::seconds utcOffset(DateTime) const override { return std::chrono::hours(3); }
  DateTime now;
};

struct Host : Component {};

/// The analytics hub on recording clients, a device clock the test sets, and the stored
/// notification service on that clock.
class NotificationHandlerTest : public AnalyticsTest {
 protected:
  NotificationHandlerTest() : device(std::make_shared<ZoneClock>(utc("2024-05-01T17:00:00Z"))) {
    Settings::global().set("app.product_name", "QOVLAN");
    useDeviceClock();
    auto s = std::make_unique<StoredNotificationService>([this] { return device->now.toSystemClock(); });
    service = s.get();
    NotificationService::install(std::move(s));
  }

  /// A fresh game clock on the device clock (as at the start of a run).
  void useDeviceClock() {
    Singleton<TimeController>::reset();
    TimeController::instance().setDeviceClock(device);
  }
  /// The game clock runs `ahead` of the device, as the world-time service said.
  void loadGameClockAhead(std::chrono::minutes ahead) {
    installLoopbackHttp();
    const DateTime serverUtc{device->now.ticks + ahead.count() * 60 * DateTime::kTicksPerSecond, DateTimeKind::Utc};
    const std::string body = R"({"datetime": ")" + formatNotificationTime(serverUtc.toSystemClock()) + R"("})";
    LoopbackServer server([&](httplib::Server& s) {
      s.Get(TimeController::kPath, [body](const httplib::Request&, httplib::Response& r) { r.set_content(body, "application/json"); });
    });
    Settings::global().set(TimeController::kBaseUrlSetting, server.base());
    Host& host = engine.createObject("Clock").addComponent<Host>();
    host.startRoutine(TimeController::instance().getServerTime());
    ASSERT_TRUE(pumpUntil([] { return TimeController::instance().isDateLoaded(); }, [this] { frames(1); }));
    engine.destroy(host.gameObject());
  }

  NotificationHandler& startHandler() {
    handlerObject = &engine.createObject("Notifications");
    auto& h = handlerObject->addComponent<NotificationHandler>();
    frames(1);
    return h;
  }
  void background() {
    engine.setApplicationPaused(true);
    engine.setApplicationPaused(false);
  }
  /// Fighter `id` was injured `hoursAgo` hours ago by the game clock.
  void injure(int id, int hoursAgo) {
    PlayerInfo info;
    info.playerId = id;
    info.isDead = true;
    info.deadTime = DateTime{TimeController::instance().currTime().ticks - hoursAgo * kHour, DateTimeKind::Local};
    GameStateManager::instance().userInfo.playerInfo.set(id, info);
  }
  std::vector<std::string> notifEvents() const {
    std::vector<std::string> out;
    for (const auto& e : events(Client::AppEvents))
      if (e.rfind("NOTIF_", 0) == 0) out.push_back(e);
    return out;
  }
  std::vector<NotificationIntent> scheduledOfType(const char* intent) const {
    std::vector<NotificationIntent> out;
    for (const auto& n : service->scheduled())
      if (n.notification.intentData == intent) out.push_back(n);
    return out;
  }

  std::shared_ptr<ZoneClock> device;
  StoredNotificationService* service = nullptr;
  GameObject* handlerObject = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Scheduling

TEST_F(NotificationHandlerTest, ComeBackFiresAtNineOnTheDayAfterTheDoubledClockDifference) {
  struct Case {
    const char* what;
    const char* start;           // device clock (UTC) when the handler starts; the zone is UTC+3
    int serverAheadMinutes;      // 0: the game clock is the device clock
    const char* pause;           // device clock when the app goes to the background
    std::optional<std::string> fire;  // none: no come-back notification
  };
  const Case cases[] = {
      // 20:00 local, game clock 22:00: 22:00 + 2 h + 1 day is 00:00 two days on.
      {"game clock 2 h ahead in the evening", "2024-05-01T17:00:00Z", 120, "2024-05-01T17:00:00Z",
       "2024-05-03T06:00:00Z"},
      {"game clock 30 min ahead in the morning", "2024-05-01T05:00:00Z", 30, "2024-05-01T05:00:00Z",
       "2024-05-02T06:00:00Z"},
      {"device clock set back an hour while playing", "2024-05-01T17:00:00Z", 0, "2024-05-01T16:00:00Z",
       "2024-05-02T06:00:00Z"},
      {"game clock equal to the device clock", "2024-05-01T17:00:00Z", 0, "2024-05-01T17:00:00Z", std::nullopt},
      {"an hour of play", "2024-05-01T17:00:00Z", 0, "2024-05-01T18:00:00Z", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device->now = utc(c.start);
    useDeviceClock();
    if (c.serverAheadMinutes) loadGameClockAhead(std::chrono::minutes(c.serverAheadMinutes));
    startHandler();
    device->now = utc(c.pause);
    engine.setApplicationPaused(true);

    auto comeBack = scheduledOfType(kComeBackIntent);
    if (c.fire) {
      ASSERT_EQ(comeBack.size(), 1u);
      EXPECT_EQ(formatNotificationTime(comeBack[0].notification.fireTime), *c.fire);
    } else {
      EXPECT_THAT(comeBack, IsEmpty());
    }
    engine.setApplicationPaused(false);
    engine.destroy(*handlerObject);
    frames(1);
  }
}

TEST_F(NotificationHandlerTest, NotificationsAreSentWithTheTextsAndIntentDataOfTheirType) {
  startHandler();
  device->now.ticks -= kHour;  // a come-back notification is due to be sent
  injure(2, 2);                // heals in an hour
  engine.setApplicationPaused(true);

  ASSERT_EQ(service->scheduled().size(), 2u);
  const NotificationIntent& comeBack = service->scheduled()[0];
  EXPECT_EQ(comeBack.channel, "Wux");
  EXPECT_EQ(comeBack.notification.title, "Struck?");
  EXPECT_EQ(comeBack.notification.text, "Tap here to collect your 50 free coins.");
  EXPECT_EQ(comeBack.notification.smallIcon, "icon_0");
  EXPECT_EQ(comeBack.notification.largeIcon, "icon_1");
  EXPECT_EQ(comeBack.notification.repeatInterval, std::chrono::seconds(86400));
  EXPECT_TRUE(comeBack.notification.shouldAutoCancel);
  EXPECT_EQ(comeBack.notification.intentData, "{\"title\": \"Notification\", \"data\": \"1\"}");

  const NotificationIntent& healed = service->scheduled()[1];
  EXPECT_EQ(healed.notification.title, "Congratulations!");
  EXPECT_EQ(healed.notification.text, "Injured player has been healed! You can now use it to fight!");
  EXPECT_EQ(healed.notification.repeatInterval, std::nullopt);
  EXPECT_EQ(healed.notification.intentData, "{\"title\": \"Notification\", \"data\": \"6\"}");

  const NotificationChannel* channel = service->channel("Wux");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->name, "QOVLAN");
  EXPECT_EQ(channel->description, "Generic notifications");
  EXPECT_EQ(static_cast<int>(channel->importance), 4);
  EXPECT_EQ(static_cast<int>(channel->lockScreenVisibility), 0);
  EXPECT_FALSE(channel->canBypassDnd || channel->canShowBadge || channel->enableLights || channel->enableVibration);
  EXPECT_THAT(channel->vibrationPattern, IsEmpty());
}

TEST_F(NotificationHandlerTest, OnlyFightersStillInjuredGetAHealedNotification) {
  startHandler();  // game clock equal to the device clock: no come-back notification
  injure(2, 2);    // one hour left
  injure(3, 4);    // healed an hour ago, not yet checked
  injure(5, 3);    // heals right now
  PlayerInfo healthy;
  healthy.playerId = 4;
  GameStateManager::instance().userInfo.playerInfo.set(4, healthy);
  device->now.ticks += kHour / 2;  // half an hour later the app goes to the background
  engine.setApplicationPaused(true);

  ASSERT_EQ(service->scheduled().size(), 1u);
  const NotificationIntent& healed = service->scheduled()[0];
  EXPECT_EQ(healed.notification.intentData, kHealedIntent);
  EXPECT_EQ(formatNotificationTime(healed.notification.fireTime), "2024-05-01T18:00:00Z");
}

TEST_F(NotificationHandlerTest, EachTripToTheBackgroundReplacesTheScheduledSet) {
  startHandler();
  device->now.ticks -= kHour;
  injure(2, 1);
  engine.setApplicationPaused(true);
  const auto first = service->scheduled();
  ASSERT_EQ(first.size(), 2u);
  engine.setApplicationPaused(false);
  engine.setApplicationPaused(true);

  ASSERT_EQ(service->scheduled().size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(service->scheduled()[i].notification.intentData, first[i].notification.intentData);
    EXPECT_EQ(service->scheduled()[i].notification.fireTime, first[i].notification.fireTime);
  }
}

TEST_F(NotificationHandlerTest, StartClearsWhatThePreviousRunLeft) {
  NotificationChannel channel;
  channel.id = "Wux";
  service->registerChannel(channel);
  Notification old;
  old.fireTime = device->now.toSystemClock();
  service->sendNotification(old, "Wux");
  old.fireTime += std::chrono::hours(5);
  service->sendNotification(old, "Wux");
  service->poll(false);
  ASSERT_EQ(service->displayed().size(), 1u);

  startHandler();
  EXPECT_THAT(service->scheduled(), IsEmpty());
  EXPECT_THAT(service->displayed(), IsEmpty());
  EXPECT_EQ(NotificationHandler::_today.get(), TimeController::instance().currTime());
}

TEST_F(NotificationHandlerTest, NothingIsScheduledBeforeAHandlerStarted) {
  injure(2, 1);
  NotificationHandler::scheduleNotifications();
  EXPECT_THAT(service->scheduled(), IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Taps

TEST_F(NotificationHandlerTest, ALaunchingComeBackNotificationPaysOncePerRun) {
  service->launchWithIntentData(kComeBackIntent);
  const int before = GameStateManager::instance().coins;
  startHandler();
  EXPECT_EQ(GameStateManager::instance().coins, before + 50);
  EXPECT_EQ(prefs().getInt("_loser"), before + 50) << "stored at once";
  EXPECT_THAT(notifEvents(), ElementsAre("NOTIF_1"));

  // The main screen is loaded again after a battle: no second reward.
  engine.destroy(*handlerObject);
  frames(1);
  startHandler();
  EXPECT_EQ(GameStateManager::instance().coins, before + 50);
  EXPECT_THAT(notifEvents(), ElementsAre("NOTIF_1"));
}

TEST_F(NotificationHandlerTest, ALaunchingHealedNotificationOnlyLogsItsEvent) {
  service->launchWithIntentData(kHealedIntent);
  const int before = GameStateManager::instance().coins;
  startHandler();
  EXPECT_EQ(GameStateManager::instance().coins, before);
  EXPECT_THAT(notifEvents(), ElementsAre("NOTIF_6"));
}

TEST_F(NotificationHandlerTest, AComeBackArrivingWhileRunningPaysAtOnce) {
  startHandler();
  device->now.ticks -= kHour;
  background();
  auto comeBack = scheduledOfType(kComeBackIntent);
  ASSERT_EQ(comeBack.size(), 1u);
  const int before = GameStateManager::instance().coins;

  device->now = DateTime::fromSystemClock(comeBack[0].notification.fireTime, DateTimeKind::Utc);
  service->poll(true);
  EXPECT_EQ(GameStateManager::instance().coins, before + 50);
  EXPECT_THAT(notifEvents(), ElementsAre("NOTIF_1"));

  // A handler that is gone hears nothing more.
  engine.destroy(*handlerObject);
  frames(1);
  device->now.ticks += 24 * kHour;
  service->poll(true);
  EXPECT_EQ(GameStateManager::instance().coins, before + 50);
}

TEST_F(NotificationHandlerTest, MalformedIntentDataIsIgnored) {
  NotificationHandler& handler = startHandler();
  const int before = GameStateManager::instance().coins;
  const char* intents[] = {
      "",
      "{",
      "[]",
      "\"1\"",
      "{}",
      R"({"title": "Notification"})",
      R"({"data": ""})",
      R"({"data": "one"})",
      R"({"data": "1.0"})",
      R"({"data": " 1"})",
      R"({"data": "+1"})",
      R"({"data": "1 "})",
      R"({"data": "99999999999"})",
      R"({"data": 1.5})",
      R"({"data": true})",
      R"({"data": null})",
      R"({"data": {"data": "1"}})",
      R"({"data": ["1"]})",
      "{\"data\": \"1\"}\x01garbage",
      "\xff\xfe{\"data\": \"1\"}",
  };
  LogCapture logs;
  for (const char* intent : intents) {
    SCOPED_TRACE(intent);
    handler.handleNotificationClick(intent);
  }
  // Nesting deep enough to exhaust the stack if it were dumped, and a key named twice.
  handler.handleNotificationClick(R"({"data": "1", "x": )" + std::string(47000, '[') + std::string(47000, ']') + "}");
  EXPECT_TRUE(logs.hasContaining(LogLevel::Warning, "nested deeper than 8 levels"));
  handler.handleNotificationClick(R"({"data": "0", "data": "1"})");
  EXPECT_TRUE(logs.hasContaining(LogLevel::Warning, "the key \"data\" is given twice"));
  EXPECT_EQ(GameStateManager::instance().coins, before);
  EXPECT_THAT(notifEvents(), IsEmpty());
  EXPECT_EQ(logs.count(LogLevel::Error), 0u);

  // The handler still takes a sound intent, with the type as a number or as text.
  handler.handleNotificationClick(R"({"data": 1, "title": "x"})");
  handler.handleNotificationClick(R"({"data": "4"})");
  EXPECT_EQ(GameStateManager::instance().coins, before + 50);
  EXPECT_THAT(notifEvents(), ElementsAre("NOTIF_1", "NOTIF_4"));
}

}  // namespace
}  // namespace qv::test
