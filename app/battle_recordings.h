// Every battle fought in the window is recorded: one replay file per battle in replays/ of the
// data folder, from the first load of "Game" until the game leaves it (a rematch starts the
// next file). The newest kReplaysKept are kept; a damaged file is skipped with a warning.
#pragma once

#include <string>
#include <vector>

#include "app/replay_recorder.h"
#include "platform/engine.h"

namespace qv::app {

class BattleRecordings {
 public:
  static constexpr size_t kReplaysKept = 20;

  BattleRecordings(Engine& engine, UiSystem& ui, ReplayRecorder& recorder, std::string folder, bool desktopAds);
  ~BattleRecordings();
  BattleRecordings(const BattleRecordings&) = delete;
  BattleRecordings& operator=(const BattleRecordings&) = delete;

  /// The replay files of a folder that read as whole replays, oldest first; each damaged one is
  /// a warning line naming it.
  static std::vector<std::string> listReplays(const std::string& folder);
  /// Removes the oldest whole replays so that `keep` are left; damaged ones are left alone.
  static void prune(const std::string& folder, size_t keep);

 private:
  void sceneBuilding(const std::string& scene);
  void sceneLoaded(const std::string& scene);
  void startBattle();

  Engine& engine_;
  UiSystem& ui_;
  ReplayRecorder& recorder_;
  std::string folder_;
  bool desktopAds_;
  std::uint64_t building_ = 0, loaded_ = 0;
  bool starting_ = false;  // the scene being built begins a battle
};

}  // namespace qv::app
