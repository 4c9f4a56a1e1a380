// A headless game: recording alert and analytics, the in-memory store, a game clock that moves
// only when the test says, and the engine handed to GameStateManager.
#pragma once

#include <memory>
#include <string>

#include "game/services/analytics_fixture.h"
#include "game/services/analytics_manager.h"
#include "game/services/time_controller.h"
#include "game/state/game_state_manager.h"
#include "platform/services/memory_store.h"
#include "platform/headless/ui_alert.h"
#include "platform/kvstore.h"

namespace qv::test {

using Wux::DateTime;

/// A device in UTC whose clock stands still until set.
class ManualDeviceClock final : public Wux::DeviceClock {
 public:
  DateTime utcNow() const override { return now; }
  std::chrono::seconds utcOffset(DateTime) const override { return std::chrono::seconds(0); }
  DateTime now;
};

class GameStateTest : public AnalyticsTest {
 protected:
  GameStateTest() : alert(installRecordingAlert()), clock(std::make_shared<ManualDeviceClock>()) {
    at("10:00:00");
    Wux::TimeController::instance().setDeviceClock(clock);
    store = dynamic_cast<MemoryStore*>(&prefs());
    Wux::GameStateManager::setEngine(&engine);
  }

  /// Sets the game clock to a time of 2024-05-01 ("12:59:01").
  void at(const std::string& hms) { clock->now = *Wux::TimeController::parseTimestamp("2024-05-01T" + hms + "Z"); }
  /// The game clock's current time.
  static DateTime now() { return Wux::TimeController::instance().currTime(); }
  static Wux::GameStateManager& gsm() { return Wux::GameStateManager::instance(); }
  /// As a new process would start: what was flushed, and a manager made afresh.
  void restart() {
    store->simulateKill();
    Singleton<Wux::GameStateManager>::reset();
  }
  /// The app-events client's events: every analytics event of the game.
  std::vector<std::string> appEvents() const { return events(Client::AppEvents); }

  RecordingAlert& alert;
  std::shared_ptr<ManualDeviceClock> clock;
  MemoryStore* store = nullptr;
};

}  // namespace qv::test
