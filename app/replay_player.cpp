/*
 * Puts the game back where a recording began, then feeds the recorded input to the engine, the UI
 * and the touch controls. clockFor and applyHeader run before the player is built, and
 * beforeFirstFrame after it, just before the first scene loads. During the run the script hands
 * input events to handle, which applies them at once or queues them by stage; three small engine
 * systems drain those queues as the frame reaches them. Much of what is restored is process-wide,
 * such as the settings, the seed and the battle.
 */
#include "app/replay_player.h"

#include "game/battle/battle_manager.h"
#include "game/battle/global_player_data.h"
#include "game/combat/units/input_manager.h"
#include "content/templates/content_folder.h"
#include "game/services/time_controller.h"
#include "game/state/game_state_manager.h"
#include "game/state/roster_file.h"
#include "platform/headless/ads_headless.h"
#include "platform/input.h"
#include "platform/kvstore.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/settings.h"

namespace qv::app {
namespace {

/// The device's clock of the recording: its start, moved on by the replay's real time.
class ReplayDeviceClock final : public Wux::DeviceClock {
 public:
  ReplayDeviceClock(const Engine& engine, std::int64_t startTicks, std::int64_t offsetSeconds)
      : engine_(engine), startTicks_(startTicks), startUnscaled_(engine.time().unscaledTime()), offset_(offsetSeconds) {}
  Wux::DateTime utcNow() const override {
    // Counted from the unscaled time at construction, so a replay that starts with the engine's
    // clock at 90 s still begins at startTicks_.
    const double elapsed = engine_.time().unscaledTime() - startUnscaled_;
    return {startTicks_ + static_cast<std::int64_t>(elapsed * Wux::DateTime::kTicksPerSecond), Wux::DateTimeKind::Utc};
  }
  std::chrono::seconds utcOffset(Wux::DateTime) const override { return std::chrono::seconds(offset_); }

 private:
  const Engine& engine_;
  std::int64_t startTicks_;
  double startUnscaled_;
  std::int64_t offset_;
};

TouchControlsDriver::Control controlOf(const std::string& name) {
  if (name == "punch") return TouchControlsDriver::Punch;
  if (name == "kick") return TouchControlsDriver::Kick;
  if (name == "defend") return TouchControlsDriver::Defend;
  return TouchControlsDriver::Jump;
}

}  // namespace

std::unique_ptr<Clock> ReplayPlayer::clockFor(const Replay& replay) {
  // The step for frames past the recorded ones: after 0.016, 0.016 and 0.033 the clock goes on at
  // 0.033. Without recorded steps the header's is used.
  const double after = replay.steps.empty() ? replay.header.step : replay.steps.back();
  return std::make_unique<StepSequenceClock>(replay.steps, after);
}

void ReplayPlayer::applyHeader(Engine& engine, const ReplayHeader& h) {
  Settings& settings = Settings::global();
  for (const auto& [k, v] : h.settings) settings.set(k, v);
  KvStore& store = prefs();
  for (const auto& [k, v] : h.storeStrings) store.setString(k, v);
  for (const auto& [k, v] : h.storeInts) store.setInt(k, v);
  Wux::GlobalPlayerData::Player1Prefab = h.fighter;
  Wux::GlobalPlayerData::EnemyPrefab = h.opponent;
  Wux::GlobalPlayerData::isTraining = h.training;
  InputManager::defendKeyDown = h.defendHeld;
  Wux::BattleManager& bm = Wux::BattleManager::shared();
  // The score is rebuilt by reporting deaths: playerWon 1 and enemyWon 1 make one call of each
  // kind. The result and the round are set after these calls, so that whatever the calls did to
  // them is overwritten.
  bm.resetBattleInfo();
  for (int i = 0; i < h.playerWon; ++i) bm.onEnemyDead();
  for (int i = 0; i < h.enemyWon; ++i) bm.onPlayerDead();
  bm.battleResult = Wux::BattleResult::Tied;
  bm.round = h.round;
  // Must come before the device clock is made below, as that clock takes its zero point from the
  // restored time.
  engine.restoreTime(h.time);
  Random::global().setSeed(h.seed);
  // adServices doubles as the mark of a version 2 header. An older file holds no reward, so the
  // game's own value stays.
  if (h.adServices) Wux::GameStateManager::instance().battleWonReward = h.battleWonReward;
  Wux::TimeController::instance().setDeviceClock(
      std::make_shared<ReplayDeviceClock>(engine, h.clockTicks, h.utcOffsetSeconds));
}

ReplayPlayer::ReplayPlayer(Engine& engine, UiSystem& ui, ScriptRunner& script, const Replay& replay, AdNetwork* ads)
    : engine_(engine), ui_(ui), header_(replay.header) {
  first_.player = window_.player = game_.player = this;
  first_.stage = Stage::Script;
  window_.stage = Stage::Window;
  game_.stage = Stage::Game;
  engine_.addSystem(first_, 0);
  engine_.addSystem(window_, SystemPriority::Window);
  engine_.addSystem(game_, SystemPriority::Game);

  for (const char* kind : {"replay", "step"}) script.on(kind, [](Engine&, const ScriptEvent&) {});
  script.on("end", [](Engine& e, const ScriptEvent&) { e.quit(); });
  for (const char* kind : {"key", "joypad", "axis", "pointer", "finger", "pause", "resume"})
    script.on(kind, [this](Engine&, const ScriptEvent& ev) { handle(ev); });
  // Pinning needs both a network to answer through and the recorded state of the ads, which a
  // version 1 file lacks.
  const bool pinned = ads && header_.adServices;
  if (pinned) {
    restoreAdServices(engine_, *header_.adServices, *ads);
    // Putting the ads back asked for loads, which may have drawn from the game's generator.
    Random::global().setSeed(header_.seed);
    adAnswers_ = std::make_unique<ReplayAdAnswers>(engine_, *ads, script.events());
  }
  // The stand-in's answers come from their own lines (or, unpinned, from the stand-in), and a
  // pinned stand-in's mode stays manual.
  script.on("ad", [pinned](Engine&, const ScriptEvent& ev) {
    if (isRecordedAdAnswer(ev) || (pinned && ev.getString("action") == "mode")) return;
    runAdScriptEvent(ev);
  });
}

// The roster is read from the content folder, not from the replay. A failed read is logged and the
// replay goes on with the players and enemies unchanged.
void ReplayPlayer::beforeFirstFrame() {
  if (!header_.roster) return;
  std::string error;
  std::optional<Wux::RosterFile> roster = Wux::readRosterFile(content::contentFolder() + "/roster.json", engine_, error);
  if (!roster) {
    logError(error);
    return;
  }
  Wux::GameStateManager& gsm = Wux::GameStateManager::instance();
  gsm.players = std::move(roster->players);
  gsm.enemies = std::move(roster->enemies);
}

// The stage systems are members, so they must leave the engine before they are destroyed. The
// replay's device clock holds a reference to the engine and is replaced for the same reason.
ReplayPlayer::~ReplayPlayer() {
  engine_.removeSystem(first_);
  engine_.removeSystem(window_);
  engine_.removeSystem(game_);
  Wux::TimeController::instance().setDeviceClock(std::make_shared<Wux::SystemDeviceClock>());
}

void ReplayPlayer::StageRun::beginFrame(Engine&) {
  // What came late in the frame before and found no scene change goes first.
  if (stage == Stage::Script) player->drain(Stage::Late);
  player->drain(stage);
}

void ReplayPlayer::StageRun::sceneUnloaded(Engine&) {
  if (stage == Stage::Script) player->drain(Stage::Late);
}

// Without a stage an event takes effect in the script's own turn. Window and game events wait for
// their system; another name, such as the recorder's "late", waits for a scene unload or the start
// of the next frame.
void ReplayPlayer::handle(const ScriptEvent& ev) {
  const std::string stage = ev.getString("stage");
  if (stage.empty()) return apply(ev);
  const Stage s = stage == "window" ? Stage::Window : stage == "game" ? Stage::Game : Stage::Late;
  queued_[s].push_back(ev);
}

void ReplayPlayer::drain(Stage stage) {
  auto it = queued_.find(stage);
  if (it == queued_.end() || it->second.empty()) return;
  // Moved out first, in case applying an event leads back here: a nested drain finds the queue
  // empty, and no event is applied twice.
  std::vector<ScriptEvent> events = std::move(it->second);
  it->second.clear();
  for (const ScriptEvent& ev : events) apply(ev);
}

// Drivers are made on first use and kept across scenes, so a press and its later release by
// pointer 160 go through the same one.
TouchControlsDriver& ReplayPlayer::finger(int pointerId) {
  auto& slot = fingers_[pointerId];
  if (!slot) slot = std::make_unique<TouchControlsDriver>(pointerId);
  return *slot;
}

void ReplayPlayer::apply(const ScriptEvent& ev) {
  Input& input = Input::of(engine_);
  const bool down = ev.getString("action") == "press";
  if (ev.kind == "key") {
    input.setKey(keyFromName(ev.getString("key")), down);
  } else if (ev.kind == "joypad") {
    input.setJoystickButton(static_cast<int>(ev.getNumber("button", -1)), down);
  } else if (ev.kind == "axis") {
    input.setAxis(ev.getString("name"), static_cast<float>(ev.getNumber("value")));
  } else if (ev.kind == "pause" || ev.kind == "resume") {
    engine_.setApplicationPaused(ev.kind == "pause");
  } else if (ev.kind == "pointer") {
    const Vec2 screen = ui_.screenSize();
    // Fractions become positions on the present UI: x 0.5 and y 0.2 on 1280 by 720 give 640 and
    // 144.
    const Vec2 at{static_cast<float>(ev.getNumber("x") * screen.x), static_cast<float>(ev.getNumber("y") * screen.y)};
    const int id = static_cast<int>(ev.getNumber("id"));
    const std::string phase = ev.getString("phase");
    if (phase == "down")
      ui_.pointerDown(id, at);
    else if (phase == "move")
      ui_.pointerMove(id, at);
    else if (phase == "up")
      ui_.pointerUp(id, at);
    else if (phase == "scroll")
      ui_.scroll(at, {static_cast<float>(ev.getNumber("dx")), static_cast<float>(ev.getNumber("dy"))});
    else if (phase == "cancel")
      ui_.cancelPointers();
    else if (phase == "back")
      ui_.back();
    else
      logWarning("Replay line " + std::to_string(ev.line) + ": unknown pointer phase " + phase);
  } else if (ev.kind == "finger") {
    TouchControlsDriver& f = finger(static_cast<int>(ev.getNumber("pointer")));
    const std::string what = ev.getString("what");
    if (what == "release_all") {
      f.releaseAll();
      return;
    }
    // The driver may have been made in an earlier scene, so the controls are looked up afresh.
    f.findControls(engine_);
    if (what == "stick")
      f.driveStick({static_cast<float>(ev.getNumber("x")), static_cast<float>(ev.getNumber("y"))});
    else
      f.driveButton(controlOf(ev.getString("control")), ev.getNumber("held") != 0);
  }
}

}  // namespace qv::app
