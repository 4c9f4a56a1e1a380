#include "game/services/flurry_manager.h"

#include "platform/analytics.h"
#include "platform/settings.h"

namespace Wux {

FlurryManager::FlurryManager() : FLURRY_API_KEY(qv::Settings::global().get(kApiKeySetting)) {}

void FlurryManager::start() {
  qv::CrashAnalyticsBuilder()
      .withCrashReporting(true)
      .withLogEnabled(true)
      .withLogLevel(qv::CrashAnalyticsOptions::LogLevel::Verbose)
      .withMessaging(true)
      .build(FLURRY_API_KEY);
}

}  // namespace Wux
