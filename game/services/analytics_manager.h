// The game's one entry point for analytics events: a method per event, each forwarded to the
// hub (facebookHandler). An event sent while no hub exists is dropped.
#pragma once

#include <string_view>

namespace Wux {

class AnalyticsManager {
 public:
  static constexpr std::string_view Player_Dead = "P_Dead";
  static constexpr std::string_view Player_Revive = "P_Revive";
  /// A prefix: the notification's type number follows.
  static constexpr std::string_view LOG_OPEN_NOTIF = "NOTIF_";
  static constexpr std::string_view Player_Won = "P_WON";

  /// The process-wide instance.
  static AnalyticsManager& instance();

  void LogEvent(std::string_view name);
  /// "Share_Btn".
  void LogShareButtonClicked();
  /// "Player_Won_Level_" + level.
  void LogLevelCompleted(int level);
  /// "Player_Lost_Level_" + level.
  void LogPlayerLose(int level);
  void LogDoublePunch();
  void LogDoubleKick();
  void LogRateUs();
  void LogPauseGame();
  void LogNoAddAvailable();
  void LogSettingsShown();
  void LogAdRequested();
  void LogAdShown();
  /// "Ad_Shown_Rewarded".
  void LogAdShownRewarded();
  /// "No_Ad_Available_Rewarded".
  void LogAdNotShownRewarded();
};

}  // namespace Wux
