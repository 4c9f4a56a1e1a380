// Records a run's input into a replay file (app/replay_file.h): keys, pad buttons and axes as the
// engine's input is fed, pointers as the UI is fed, the presses of game fingers (the bot), trips
// to the background, the script's other events, and each frame's real step.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "app/replay_file.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/script.h"
#include "platform/services/ads_network.h"
#include "platform/ui_system.h"

#include <nlohmann/json_fwd.hpp>

namespace qv::app {

class ReplayRecorder {
 public:
  /// Hears `engine`'s input, the UI's pointers and, if given, the script's events. It records
  /// nothing until start().
  ReplayRecorder(Engine& engine, UiSystem& ui, ScriptRunner* script);
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  /// Starts a file at `path` whose first frame is the next one; the header is written with
  /// that frame's step. False with a reason when the file cannot be made.
  bool start(const std::string& path, const ReplayHeader& header, std::string& error);
  /// Writes the end line (the last frame that ran) and closes the file.
  void stop();
  bool recording() const { return out_.is_open(); }
  const std::string& path() const { return path_; }

  /// Hears the ad stand-in's network: the header pins the game's ads, and the stand-in's own
  /// answers to loads become lines of the file.
  void hearAds(AdNetwork* network);

  /// What the header pins of the game as it stands now: settings, pair, battle, store, clock.
  static ReplayHeader headerNow(Engine& engine, const UiSystem& ui, const std::string& scene, bool desktopAds);

 private:
  enum class Stage { Script, Window, Game, Late };
  /// Marks where the first step of the frame has got to.
  struct StageMark : EngineSystem {
    ReplayRecorder* recorder = nullptr;
    Stage stage = Stage::Script;
    void beginFrame(Engine&) override;
  };

  /// Writes the answers the stand-in gave in its step of the frame.
  struct AdAnswersMark : EngineSystem {
    ReplayRecorder* recorder = nullptr;
    void beginFrame(Engine&) override;
  };

  void frameStart();
  /// Answers given outside the stand-in's step follow from what is recorded: they are dropped.
  void dropAdAnswers();
  void write(std::string line);
  std::string prefix(const char* kind) const;
  void addStage(nlohmann::ordered_json& j) const;

  Engine& engine_;
  UiSystem& ui_;
  std::ofstream out_;
  std::string path_;
  ReplayHeader header_;
  bool headerPending_ = false;
  std::int64_t lastFrame_ = 0;
  double lastStep_ = -1;
  Stage stage_ = Stage::Script;
  StageMark start_, window_, game_;
  AdAnswersMark adAnswers_;
  AdNetwork* ads_ = nullptr;
  std::uint64_t inputId_ = 0, pointerId_ = 0, fingerId_ = 0, pauseId_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qv::app
