// Plays a replay file back: the script's runner feeds its events at their frames, each at the
// stage of the first step where it was recorded, and the engine steps each frame by the
// recorded real step.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "app/replay_ads.h"
#include "app/replay_file.h"
#include "game/combat/units/touch_controls_driver.h"
#include "platform/engine.h"
#include "platform/script.h"
#include "platform/ui_system.h"

namespace qv::app {

class ReplayPlayer {
 public:
  /// Takes over the input kinds of `script` (which must hold the replay's events) and joins the
  /// frame of `engine`. With `ads`, the replay's ad stand-in's network (answering nothing by
  /// itself), the game's ads are put back as they stood and their loads answered from the file.
  ReplayPlayer(Engine& engine, UiSystem& ui, ScriptRunner& script, const Replay& replay, AdNetwork* ads = nullptr);
  ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  /// The clock of the replay: each frame's recorded step.
  static std::unique_ptr<Clock> clockFor(const Replay& replay);
  /// Puts the game where the header says it stood: settings, store, pair, battle, clocks.
  /// Before the first frame, with the replay's store installed.
  static void applyHeader(Engine& engine, const ReplayHeader& header);
  /// What needs the content in place (templates, sprites): the roster. Just before the first
  /// scene loads.
  void beforeFirstFrame();

 private:
  enum class Stage { Script, Window, Game, Late };
  struct StageRun : EngineSystem {
    ReplayPlayer* player = nullptr;
    Stage stage = Stage::Script;
    void beginFrame(Engine&) override;
    void sceneUnloaded(Engine&) override;
  };

  void handle(const ScriptEvent& ev);
  void apply(const ScriptEvent& ev);
  void drain(Stage stage);
  TouchControlsDriver& finger(int pointerId);

  Engine& engine_;
  UiSystem& ui_;
  ReplayHeader header_;
  std::map<Stage, std::vector<ScriptEvent>> queued_;
  std::map<int, std::unique_ptr<TouchControlsDriver>> fingers_;
  StageRun first_, window_, game_;
  std::unique_ptr<ReplayAdAnswers> adAnswers_;
};

}  // namespace qv::app
