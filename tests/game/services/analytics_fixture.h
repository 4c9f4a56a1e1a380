// A scene with the analytics hub and the crash-reporting starter on recording clients.
#pragma once

#include <string>

#include "game/services/facebook_handler.h"
#include "game/services/flurry_manager.h"
#include "platform/headless/analytics_recorder.h"
#include "platform/settings.h"
#include "support/engine_fixture.h"

namespace qv::test {

class AnalyticsTest : public EngineTest {
 protected:
  using Client = AnalyticsRecorder::Client;
  static constexpr const char* kApiKey = "QV7TESTKEY0123456789";

  /// Recording clients; with `checkAvailable` the dependency check has passed before the test.
  explicit AnalyticsTest(bool checkAvailable = true)
      : recorder(installHeadlessAnalytics(AnalyticsRecorder::CheckMode::Manual)) {
    Settings::global().set(Wux::FlurryManager::kApiKeySetting, kApiKey);
    GameObject& services = engine.createObject("Services");
    hub = &services.addComponent<Wux::facebookHandler>();
    services.addComponent<Wux::FlurryManager>();
    frames(1);
    if (checkAvailable) {
      recorder.completeDependencyCheck(DependencyStatus::Available);
      frames(1);
    }
  }

  /// The events each client got, oldest first.
  std::vector<std::string> events(Client client) const { return recorder.events(client); }

  AnalyticsRecorder& recorder;
  Wux::facebookHandler* hub = nullptr;
};

}  // namespace qv::test
