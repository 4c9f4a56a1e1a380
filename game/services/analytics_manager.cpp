#include "game/services/analytics_manager.h"

#include <string>

#include "game/services/facebook_handler.h"
#include "platform/singleton.h"
#include "platform/trace.h"

namespace Wux {
namespace {

/// Runs `send` on the hub; without one the event is dropped, which the trace still shows.
template <class F>
void toHub(std::string_view dropName, F&& send) {
  if (facebookHandler* hub = facebookHandler::instance()) {
    send(*hub);
    return;
  }
  qv::trace::emit("analytics", {{"name", std::string(dropName)}, {"clients", qv::RawJson{"[]"}}, {"dropped", true}});
}

}  // namespace

AnalyticsManager& AnalyticsManager::instance() { return qv::Singleton<AnalyticsManager>::instance(); }

void AnalyticsManager::LogEvent(std::string_view name) {
  toHub(name, [&](facebookHandler& hub) { hub.LogEvent(name); });
}
void AnalyticsManager::LogShareButtonClicked() {
  toHub("Share_Btn", [](facebookHandler& hub) { hub.LogEvent("Share_Btn"); });
}
void AnalyticsManager::LogLevelCompleted(int level) {
  toHub("Player_Won_Level_" + std::to_string(level), [level](facebookHandler& hub) { hub.LogLevelCompleted(level); });
}
void AnalyticsManager::LogPlayerLose(int level) {
  toHub("Player_Lost_Level_" + std::to_string(level), [level](facebookHandler& hub) { hub.LogPlayerLose(level); });
}
void AnalyticsManager::LogDoublePunch() {
  toHub("2X_Punch", [](facebookHandler& hub) { hub.LogDoublePunch(); });
}
void AnalyticsManager::LogDoubleKick() {
  toHub("2X_Kick", [](facebookHandler& hub) { hub.LogDoubleKick(); });
}
void AnalyticsManager::LogRateUs() {
  toHub("fb_mobile_rate", [](facebookHandler& hub) { hub.LogRateUs(); });
}
void AnalyticsManager::LogPauseGame() {
  toHub("Game_Paused", [](facebookHandler& hub) { hub.LogPauseGame(); });
}
void AnalyticsManager::LogNoAddAvailable() {
  toHub("No_Ad_Available", [](facebookHandler& hub) { hub.LogNoAddAvailable(); });
}
void AnalyticsManager::LogSettingsShown() {
  toHub("Setting_Screen", [](facebookHandler& hub) { hub.LogSettingsShown(); });
}
void AnalyticsManager::LogAdRequested() {
  toHub("Ad_Requested", [](facebookHandler& hub) { hub.LogAdRequested(); });
}
void AnalyticsManager::LogAdShown() {
  toHub("Ad_Shown", [](facebookHandler& hub) { hub.LogAdShown(); });
}
void AnalyticsManager::LogAdShownRewarded() {
  toHub("Ad_Shown_Rewarded", [](facebookHandler& hub) { hub.LogRewardedAdShown(); });
}
void AnalyticsManager::LogAdNotShownRewarded() {
  toHub("No_Ad_Available_Rewarded", [](facebookHandler& hub) { hub.LogNoAddAvailableRewarded(); });
}

}  // namespace Wux
