#include "game/services/facebook_handler.h"

#include "platform/log.h"
#include "platform/trace.h"

namespace Wux {

qv::ProcessValue<facebookHandler*> facebookHandler::instance_;

facebookHandler::facebookHandler() : state_(std::make_shared<CheckState>()) {}

facebookHandler::~facebookHandler() {
  if (instance_ == this) instance_ = nullptr;
}

void facebookHandler::awake() {
  qv::logDebug("In Awake");
  setUpSDKs();
  instance_ = this;
}

void facebookHandler::onDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void facebookHandler::onApplicationPause(bool paused) {
  if (!paused) setUpSDKs();
}

void facebookHandler::setUpSDKs() {
  qv::AppEventsClient& appEvents = qv::appEventsClient();
  if (appEvents.isInitialized()) {
    appEvents.activateApp();
  } else {
    appEvents.init([] { qv::appEventsClient().activateApp(); });
  }

  // The worker writes the flag (and a failed status for the main thread to report) and nothing
  // else; the client waits for its checks before it goes away, so the reference holds.
  qv::EventAnalyticsClient& events = qv::eventAnalyticsClient();
  events.checkDependencies([state = state_, &events](qv::DependencyStatus status) {
    if (status == qv::DependencyStatus::Available) {
      events.initializeDefaultApp();
      state->ready.store(true, std::memory_order_release);
    } else {
      state->ready.store(false, std::memory_order_release);
      state->failedStatus.store(static_cast<int>(status), std::memory_order_release);
    }
  });
}

void facebookHandler::update() {
  int failed = state_->failedStatus.exchange(-1, std::memory_order_acq_rel);
  if (failed >= 0)
    qv::logError(std::string("Could not resolve all Firebase dependencies: ") +
                 qv::dependencyStatusName(static_cast<qv::DependencyStatus>(failed)));
}

void facebookHandler::LogEvent(std::string_view eventName) {
  std::string clients = "[\"app_events\"";
  qv::appEventsClient().logAppEvent(eventName);
  if (isFirbaseReady()) {
    qv::eventAnalyticsClient().logEvent(eventName);
    clients += ",\"event_analytics\"";
  }
  qv::CrashAnalyticsClient& crash = qv::crashAnalyticsClient();
  crash.logEvent(eventName);
  if (crash.started()) clients += ",\"crash_analytics\"";
  clients += "]";
  qv::trace::emit("analytics", {{"name", std::string(eventName)}, {"clients", qv::RawJson{clients}}});
}

void facebookHandler::LogLevelCompleted(int level) { LogEvent("Player_Won_Level_" + std::to_string(level)); }
void facebookHandler::LogPlayerLose(int level) { LogEvent("Player_Lost_Level_" + std::to_string(level)); }
void facebookHandler::LogDoublePunch() { LogEvent("2X_Punch"); }
void facebookHandler::LogDoubleKick() { LogEvent("2X_Kick"); }
void facebookHandler::LogRateUs() { LogEvent("fb_mobile_rate"); }
void facebookHandler::LogPauseGame() { LogEvent("Game_Paused"); }
void facebookHandler::LogAdRequested() { LogEvent("Ad_Requested"); }
void facebookHandler::LogRewardedAdShown() { LogEvent("Ad_Shown_Rewarded"); }
void facebookHandler::LogNoAddAvailableRewarded() { LogEvent("No_Ad_Available_Rewarded"); }
void facebookHandler::LogAdShown() { LogEvent("Ad_Shown"); }
void facebookHandler::LogNoAddAvailable() { LogEvent("No_Ad_Available"); }
void facebookHandler::LogSettingsShown() { LogEvent("Setting_Screen"); }

}  // namespace Wux
