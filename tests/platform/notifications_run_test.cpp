#include <gmock/gmock.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/runner.h"
#include "platform/services/notifications_store.h"
#include "platform/desktop/sqlite_store.h"
#include "platform/singleton.h"

namespace qv::test {
namespace {

struct DataDir {
  std::filesystem::path path;
  DataDir() {
    char tmpl[] = "/tmp/qovlan-notif-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~DataDir() { std::filesystem::remove_all(path); }
};

/// The "notification" trace lines of a headless run in this process.
std::vector<nlohmann::json> notificationLines(const std::vector<std::string>& args) {
  std::string error;
  auto options = app::parseOptions(args, error);
  EXPECT_TRUE(options) << error;
  if (!options) return {};
  std::ostringstream captured;
  auto* old = std::cout.rdbuf(captured.rdbuf());
  EXPECT_EQ(app::runGame(*options), 0);
  std::cout.rdbuf(old);
  resetAllSingletons();

  std::vector<nlohmann::json> out;
  std::istringstream in(captured.str());
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.value("kind", "") == "notification") out.push_back(j);
  }
  return out;
}

TEST(NotificationRun, AHeadlessStartDeliversWhatCameDueWhileClosedAndTakesTheLaunchIntent) {
  resetAllSingletons();
  DataDir dir;
  {
    // What an earlier run left in the player's store: a come-back notification, long due.
    SqliteStore store(dir.path.string());
    store.setString(StoredNotificationService::kStoreKey,
                    R"({"next_id": 2, "scheduled": [{"id": 1, "channel": "Wux", "title": "Struck?", "text": "t",
                        "small_icon": "icon_0", "large_icon": "icon_1", "fire_ms": 1600000000000,
                        "repeat_s": 86400, "auto_cancel": true,
                        "data": "{\"title\": \"Notification\", \"data\": \"1\"}"}]})");
    store.flush();
  }
  // A scene without the game's notification handler: only the platform's own lines.
  const auto lines = notificationLines({"--headless", "--scene", "Showcase", "--frames", "2", "--trace", "--data-dir",
                                        dir.path.string(),
                                        "--notification-intent", R"({"title": "Notification", "data": "1"})"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["action"], "deliver");
  EXPECT_EQ(lines[0]["when"], "away");
  EXPECT_EQ(lines[0]["title"], "Struck?");
  EXPECT_EQ(lines[1]["action"], "launch");
  EXPECT_EQ(lines[1]["id"], 1) << "the tap took the notification from the tray";

  // The repeat stays scheduled for the next start; it is not due again yet.
  const auto again =
      notificationLines({"--headless", "--scene", "Showcase", "--frames", "1", "--trace", "--data-dir", dir.path.string()});
  EXPECT_THAT(again, ::testing::IsEmpty());
}

}  // namespace
}  // namespace qv::test
