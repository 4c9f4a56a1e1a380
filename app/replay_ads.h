// The game's ads in a replay: their state as a recording begins (pinned in the header and put
// back before a replay's first frame), and the ad stand-in's answers to loads, fed back at the
// frames they came.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/replay_file.h"
#include "platform/engine.h"
#include "platform/script.h"
#include "platform/services/ads_network.h"

namespace qv::app {

/// The state of the game's ads on `network` now; `headlessMode` names the headless stand-in's
/// fill mode (empty for the desktop's).
ReplayAdServices captureAdServices(const AdNetwork& network, std::string headlessMode);

/// Puts the game's ads where `state` says they stood: the client started, its ads made with
/// their ids and put in their states, without a report, a journal line or a trace line. Before
/// the first frame, with the replay's stand-in (answering nothing by itself) installed.
void restoreAdServices(Engine& engine, const ReplayAdServices& state, AdNetwork& network);

/// Whether a script event is one of the stand-in's recorded answers.
bool isRecordedAdAnswer(const ScriptEvent& event);

/// Answers the loads of the replay's stand-in from the recorded lines, each at its frame just
/// before the stand-in's own step, taking the draws of the game's generator that it took.
class ReplayAdAnswers : public EngineSystem {
 public:
  ReplayAdAnswers(Engine& engine, AdNetwork& network, const std::vector<ScriptEvent>& events);
  ~ReplayAdAnswers() override;
  ReplayAdAnswers(const ReplayAdAnswers&) = delete;
  ReplayAdAnswers& operator=(const ReplayAdAnswers&) = delete;

  void beginFrame(Engine& engine) override;

 private:
  Engine& engine_;
  AdNetwork& network_;
  std::multimap<std::int64_t, ScriptEvent> answers_;
};

}  // namespace qv::app
