/*
 * Tests the toasts that stand in for system notifications on the desktop. Messages queue in the
 * toaster, which runs as an engine system and shows one at a time as a scene object. The second
 * test starts the desktop services over a stored schedule and follows it through delivery, the
 * toast that lists it, the launch intent and the shutdown.
 */
#include "platform/desktop/native_toast.h"

#include <gmock/gmock.h>

#include "platform/services/notifications_store.h"
#include "platform/desktop/native_desktop.h"
#include "platform/kvstore.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace qv::test {
namespace {

class NotificationToastTest : public EngineTest {
 protected:
  /// The text on screen, or "" when no toast is up.
  std::string shown() const {
    // Looked up by name on each call, because a scene load makes the toaster put up a new object.
    GameObject* toast = engine.find(Toaster::kObjectName);
    if (!toast) return {};
    Text* text = toast->getComponentInChildren<Text>();
    return text ? text->text : "(no text)";
  }
};

TEST_F(NotificationToastTest, MessagesShowInTurnAndOutliveSceneLoads) {
  engine.registerScene("Other", [](Engine& e) { e.createObject("Thing"); });
  Toaster toaster;
  engine.addSystem(toaster, SystemPriority::Services);
  toaster.show("first");
  toaster.show("second");
  frames(1);
  EXPECT_EQ(shown(), "first");

  engine.loadScene("Other");
  frames(2);
  EXPECT_EQ(shown(), "first") << "put up again after the load";
  ASSERT_NE(engine.find("Thing"), nullptr);

  // One toast's time at 60 frames a second. With the three frames already run, the first is over
  // and the second is up.
  frames(static_cast<int>(Toaster::kSeconds * 60));
  EXPECT_EQ(shown(), "second");
  frames(static_cast<int>(Toaster::kSeconds * 60) + 1);
  EXPECT_EQ(shown(), "");
  engine.removeSystem(toaster);
}

TEST_F(NotificationToastTest, DesktopStartListsWhatCameWhileAwayAndTakesTheLaunchingOne) {
  const char* stored = R"({"next_id": 3, "scheduled": [
      {"id": 1, "channel": "Wux", "title": "Struck?", "text": "Tap here to collect your 50 free coins.",
       "small_icon": "icon_0", "large_icon": "icon_1", "fire_ms": 1600000000000, "repeat_s": 86400,
       "auto_cancel": true, "data": "{\"title\": \"Notification\", \"data\": \"1\"}"},
      {"id": 2, "channel": "Wux", "title": "Congratulations!", "text": "Injured player has been healed!",
       "small_icon": "icon_0", "large_icon": "icon_1", "fire_ms": 1600000000000,
       "auto_cancel": true, "data": "{\"title\": \"Notification\", \"data\": \"6\"}"}]})";
  // Has to be stored before the services are installed, since they read the schedule as they
  // start.
  prefs().setString(StoredNotificationService::kStoreKey, stored);

  auto run = installDesktopNativeServices(engine, std::string(R"({"title": "Notification", "data": "1"})"));
  frames(1);
  // The notification that launched the game is listed too, although the launch takes it out of the
  // tray.
  EXPECT_EQ(shown(),
            "While you were away:\nStruck? Tap here to collect your 50 free coins.\nCongratulations! Injured player has "
            "been healed!");
  auto& service = dynamic_cast<StoredNotificationService&>(NotificationService::instance());
  ASSERT_TRUE(service.lastNotificationIntent());
  EXPECT_EQ(service.lastNotificationIntent()->id, 1);
  ASSERT_EQ(service.displayed().size(), 1u) << "the tapped one left the tray";
  EXPECT_EQ(service.displayed()[0].id, 2);
  ASSERT_EQ(service.scheduled().size(), 1u) << "the daily one comes again";
  // This service runs on the real clock, so the test can only ask for a time still to come.
  EXPECT_GT(service.scheduled()[0].notification.fireTime, std::chrono::system_clock::now());

  // The returned object keeps the services alive. The reference taken above must not be used after
  // this.
  run.reset();
  EXPECT_EQ(NotificationService::installed(), nullptr) << "the run took its services with it";
}

}  // namespace
}  // namespace qv::test
