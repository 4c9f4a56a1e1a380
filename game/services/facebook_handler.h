// The hub of the analytics events: sets up the app-events and event analytics clients and sends
// every event to all three clients (platform/analytics.h). Events are bare names.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "platform/analytics.h"
#include "platform/engine.h"
#include "platform/singleton.h"

namespace Wux {

class facebookHandler : public qv::Component {
 public:
  facebookHandler();
  ~facebookHandler() override;

  /// The component, from its creation until it is destroyed; events sent without one are dropped.
  static facebookHandler* instance() { return instance_; }

  /// True once the event analytics client passed its dependency check. Written by the check's
  /// worker thread; a stale read only decides whether one event reaches that one client.
  bool isFirbaseReady() const { return state_->ready.load(std::memory_order_acquire); }

  /// Sets up the app-events client (records an activation) and starts the dependency check.
  void setUpSDKs();

  /// The single sink: app-events client, event analytics client when ready, crash-reporting
  /// client, in that order; plus one "analytics" trace line.
  void LogEvent(std::string_view eventName);
  void LogLevelCompleted(int level);
  void LogPlayerLose(int level);
  void LogDoublePunch();
  void LogDoubleKick();
  void LogRateUs();
  void LogPauseGame();
  void LogAdRequested();
  void LogRewardedAdShown();
  void LogNoAddAvailableRewarded();
  void LogAdShown();
  void LogNoAddAvailable();
  void LogSettingsShown();

  std::string typeName() const override { return "facebookHandler"; }

 protected:
  void awake() override;
  void update() override;
  void onDestroy() override;
  void onApplicationPause(bool paused) override;

 private:
  /// What the check's worker shares with the main thread; it outlives the component.
  struct CheckState {
    std::atomic<bool> ready{false};
    /// The status of a failed check, waiting for the main thread's error line; -1 for none.
    std::atomic<int> failedStatus{-1};
  };

  std::shared_ptr<CheckState> state_;
  static qv::ProcessValue<facebookHandler*> instance_;
};

}  // namespace Wux
