/*
 * Writes the input a run receives to a file, one JSON line per event, so that the same play can be
 * fed back later. Callbacks on the input, the UI, the touch drivers, the app's pause and the
 * script produce the lines, and they write nothing unless a file is open. Small engine systems
 * follow the frame: three move a shared stage mark that the input lines carry, and another
 * collects the ad answers. start opens the file but holds the header back until the next frame
 * begins and its step is known; stop adds the end line.
 */
#include "app/replay_recorder.h"

#include "app/replay_ads.h"
#include "platform/headless/ads_headless.h"

#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

#include "game/battle/battle_manager.h"
#include "game/battle/global_player_data.h"
#include "game/combat/units/desktop_touch_bridge.h"
#include "game/combat/units/input_manager.h"
#include "game/combat/units/touch_controls_driver.h"
#include "game/services/time_controller.h"
#include "game/state/game_state_manager.h"
#include "platform/kvstore.h"
#include "platform/random.h"
#include "platform/settings.h"

namespace qv::app {
namespace {

using Json = nlohmann::ordered_json;

/// The script's kinds that reach the game through the input or the UI, or the app's pause:
/// they are recorded as those, where they take effect, and not as themselves.
const std::set<std::string, std::less<>> kFedKinds = {"key", "joypad", "stick", "axis", "tap", "pause", "resume"};

/// The settings that change play. Others (links, ad units, keys) stay out of the file.
constexpr const char* kPlayPrefixes[] = {"game.", "input.", "lab."};
// Named one by one, because no prefix above covers "ads." and the other settings under it must
// stay out of the file.
constexpr const char* kPlayKeys[] = {"ads.headless_fill", "ads.fill_rate", "ads.load_delay_ms",
                                     "ads.interstitial_seconds", "ads.rewarded_seconds"};

/// The saved values that change play: the profile, coins, the switches, the level numbers,
/// the bindings and the lab.
constexpr const char* kStoreKeys[] = {".testArKit", "_loser", "sound", "music", "leveltoload", "userlevel",
                                      "input.bindings", "lab.open"};

// These words are matched literally in ReplayPlayer::apply, so a change here needs the same change
// there.
const char* phaseName(UiSystem::PointerInput::Phase p) {
  using P = UiSystem::PointerInput::Phase;
  switch (p) {
    case P::Down: return "down";
    case P::Move: return "move";
    case P::Up: return "up";
    case P::Scroll: return "scroll";
    case P::Cancel: return "cancel";
    case P::Back: return "back";
  }
  return "down";
}

const char* controlName(TouchControlsDriver::Control c) {
  switch (c) {
    case TouchControlsDriver::Punch: return "punch";
    case TouchControlsDriver::Kick: return "kick";
    case TouchControlsDriver::Defend: return "defend";
    default: return "jump";
  }
}

}  // namespace

void ReplayRecorder::StageMark::beginFrame(Engine& engine) {
  if (stage == Stage::Script) recorder->frameStart();
  // What the script's events answered is recorded as those events.
  if (stage == Stage::Script || stage == Stage::Window) recorder->dropAdAnswers();
  recorder->stage_ = stage;
  // What comes after the first step (a finger let go as its scene goes) is late.
  if (stage == Stage::Game) {
    // The posted task may run after the recorder is gone. It holds its own share of the flag and
    // checks it before touching the recorder.
    auto alive = recorder->alive_;
    ReplayRecorder* r = recorder;
    engine.dispatcher().post([r, alive] {
      if (*alive) r->stage_ = Stage::Late;
    });
  }
}

void ReplayRecorder::AdAnswersMark::beginFrame(Engine& engine) {
  if (!recorder->ads_) return;
  // The answers are taken even when no file is open, so old ones do not pile up and appear in a
  // later recording. "draws" is written as 1 or left out.
  for (const AdNetwork::Answer& a : recorder->ads_->takeAnswers()) {
    if (!recorder->recording()) continue;
    Json j{{"frame", engine.time().frameCount()}, {"kind", "ad"}, {"action", a.fill ? "fill" : "fail"}, {"ad", a.id}};
    if (!a.fill) j["error"] = a.error;
    if (a.drew) j["draws"] = 1;
    j["stage"] = "services";
    recorder->write(j.dump());
  }
}

void ReplayRecorder::dropAdAnswers() {
  if (ads_) ads_->takeAnswers();
}

// The previous network is told to stop keeping answers, so it must still exist when this is
// called. Null just stops the hearing.
void ReplayRecorder::hearAds(AdNetwork* network) {
  if (ads_) ads_->keepAnswers(false);
  ads_ = network;
  if (ads_) ads_->keepAnswers(true);
}

// The script's stage adds no key, and the player applies a line without a stage at once, in the
// script's turn.
void ReplayRecorder::addStage(Json& j) const {
  if (stage_ == Stage::Window) j["stage"] = "window";
  if (stage_ == Stage::Game) j["stage"] = "game";
  if (stage_ == Stage::Late) j["stage"] = "late";
}

ReplayRecorder::ReplayRecorder(Engine& engine, UiSystem& ui, ScriptRunner* script) : engine_(engine), ui_(ui) {
  start_.recorder = window_.recorder = game_.recorder = this;
  start_.stage = Stage::Script;
  window_.stage = Stage::Window;
  game_.stage = Stage::Game;
  // Before every other system; after the script; after the window's events.
  engine_.addSystem(start_, 0);
  engine_.addSystem(window_, SystemPriority::Script + 1);
  engine_.addSystem(game_, SystemPriority::Window + 1);
  // After the ad stand-in's step.
  adAnswers_.recorder = this;
  engine_.addSystem(adAnswers_, SystemPriority::Services + 1);

  inputId_ = Input::of(engine_).changed.add([this](const Input::Change& c) {
    if (!recording()) return;
    Json j;
    switch (c.kind) {
      case Input::Change::Kind::Key:
        // The prefix is parsed back into an ordered object, so "frame" and "kind" stay at the
        // front of the line and the rest follows in the order it is added.
        j = Json::parse(prefix("key"));
        j["key"] = std::string(keyName(c.key));
        j["action"] = c.down ? "press" : "release";
        break;
      case Input::Change::Kind::Button:
        j = Json::parse(prefix("joypad"));
        j["button"] = c.button;
        j["action"] = c.down ? "press" : "release";
        break;
      case Input::Change::Kind::Axis:
        j = Json::parse(prefix("axis"));
        j["name"] = std::string(c.axis);
        j["value"] = c.value;
        break;
    }
    addStage(j);
    write(j.dump());
  });
  pointerId_ = ui_.pointerInput.add([this](const UiSystem::PointerInput& p) {
    if (!recording()) return;
    Json j = Json::parse(prefix("pointer"));
    const Vec2 screen = ui_.screenSize();
    j["phase"] = phaseName(p.phase);
    j["id"] = p.pointerId;
    // A fraction of the UI's size, so 640 on a width of 1280 is written as 0.5. A UI without a
    // size gives 0 and avoids the division.
    j["x"] = screen.x > 0 ? static_cast<double>(p.position.x) / screen.x : 0.0;
    j["y"] = screen.y > 0 ? static_cast<double>(p.position.y) / screen.y : 0.0;
    if (p.phase == UiSystem::PointerInput::Phase::Scroll) {
      // Scroll deltas are not turned into fractions; the player passes them on as they are.
      j["dx"] = p.delta.x;
      j["dy"] = p.delta.y;
    }
    addStage(j);
    write(j.dump());
  });
  fingerId_ = TouchControlsDriver::onDrive.add([this](const TouchControlsDriver::Drive& d) {
    // The bridge's presses follow from the keys and pad buttons, which are recorded.
    if (!recording() || d.pointerId == DesktopTouchBridge::kBridgePointer) return;
    Json j = Json::parse(prefix("finger"));
    j["pointer"] = d.pointerId;
    switch (d.what) {
      case TouchControlsDriver::Drive::What::Stick:
        j["what"] = "stick";
        j["x"] = d.stick.x;
        j["y"] = d.stick.y;
        break;
      case TouchControlsDriver::Drive::What::Button:
        j["what"] = "button";
        j["control"] = controlName(d.control);
        j["held"] = d.held;
        break;
      case TouchControlsDriver::Drive::What::ReleaseAll:
        j["what"] = "release_all";
        break;
    }
    addStage(j);
    write(j.dump());
  });
  pauseId_ = engine_.applicationPauseChanged.add([this](bool paused) {
    if (!recording()) return;
    Json j = Json::parse(prefix(paused ? "pause" : "resume"));
    addStage(j);
    write(j.dump());
  });
  if (script) {
    // The runner outlives the recorder in the program, but not necessarily in a test.
    auto alive = alive_;
    script->onDispatch([this, alive](const ScriptEvent& ev) {
      if (!*alive || !recording() || kFedKinds.count(ev.kind)) return;
      Json j = Json::parse(prefix(ev.kind.c_str()));
      for (const auto& [k, v] : ev.text) {
        auto nested = Json::parse(v, nullptr, false);
        // Objects and arrays held as text go back in as JSON, while other text stays a string:
        // "[1,2]" becomes an array, but "12" stays "12" although it parses as a number. Text that
        // does not parse is marked as discarded instead of throwing.
        j[k] = (!nested.is_discarded() && (nested.is_object() || nested.is_array())) ? nested : Json(v);
      }
      for (const auto& [k, v] : ev.numbers) j[k] = v;
      write(j.dump());
    });
  }
}

// The flag is cleared first, so tasks and script callbacks that outlive this object do nothing.
// stop then finishes the file while the engine is still at hand, and hearAds(nullptr) needs the
// network to be alive.
ReplayRecorder::~ReplayRecorder() {
  *alive_ = false;
  stop();
  Input::of(engine_).changed.remove(inputId_);
  ui_.pointerInput.remove(pointerId_);
  TouchControlsDriver::onDrive.remove(fingerId_);
  engine_.applicationPauseChanged.remove(pauseId_);
  engine_.removeSystem(start_);
  engine_.removeSystem(window_);
  engine_.removeSystem(game_);
  engine_.removeSystem(adAnswers_);
  hearAds(nullptr);
}

bool ReplayRecorder::start(const std::string& path, const ReplayHeader& header, std::string& error) {
  stop();
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_) {
    error = "cannot write the replay " + path;
    // A fresh stream clears the failed state, so a later start can open a file again.
    out_ = std::ofstream();
    return false;
  }
  path_ = path;
  header_ = header;
  // The next frame is the first recorded: called during frame 41, this gives 42. The time, by
  // contrast, is taken as it stands before that frame.
  header_.firstFrame = engine_.time().frameCount() + 1;
  header_.time = engine_.time().state();
  if (ads_) {
    const HeadlessAds* headless = HeadlessAds::current();
    header_.adServices =
        captureAdServices(*ads_, headless ? HeadlessAds::fillModeName(headless->fillMode()) : std::string());
  }
  // Answers given up to now are older than the first recorded frame and must not become lines of
  // the file.
  if (ads_) ads_->takeAnswers();
  headerPending_ = true;
  lastStep_ = -1;
  return true;
}

void ReplayRecorder::stop() {
  if (!recording()) return;
  if (headerPending_) {
    // Not one frame ran: there is nothing to play.
    out_.close();
    std::remove(path_.c_str());
    return;
  }
  // lastFrame_ is the last frame that frameStart saw while recording. The line has to be written
  // before the file closes, because write ignores a closed one.
  write(Json({{"frame", lastFrame_}, {"kind", "end"}}).dump());
  out_.close();
}

void ReplayRecorder::frameStart() {
  stage_ = Stage::Script;
  if (!recording()) return;
  lastFrame_ = engine_.time().frameCount();
  // A step is written when it differs from the one before. With 0.016, 0.016 and 0.033 the first
  // goes into the header, the second writes nothing and the third gets a "step" line.
  const double step = engine_.time().unscaledDeltaTime();
  if (headerPending_) {
    header_.step = step;
    headerPending_ = false;
    out_ << headerLine(header_) << '\n';
  } else if (step != lastStep_) {
    write(Json({{"frame", lastFrame_}, {"kind", "step"}, {"dt", step}}).dump());
  }
  lastStep_ = step;
}

void ReplayRecorder::write(std::string line) {
  // Input that arrives between start and the next frame is dropped here; otherwise it would land
  // above the header, which must be the first line.
  if (!recording() || headerPending_) return;
  out_ << line << '\n';
}

std::string ReplayRecorder::prefix(const char* kind) const {
  return Json({{"frame", engine_.time().frameCount()}, {"kind", kind}}).dump();
}

// A snapshot taken before start, which then replaces the first frame and the time and, when a
// network is heard, fills in the ads.
ReplayHeader ReplayRecorder::headerNow(Engine& engine, const UiSystem& ui, const std::string& scene, bool desktopAds) {
  ReplayHeader h;
  h.scene = scene;
  h.seed = Random::global().seed();
  const Settings& settings = Settings::global();
  for (const char* p : kPlayPrefixes)
    for (const auto& [k, v] : settings.withPrefix(p)) h.settings[k] = v;
  for (const char* k : kPlayKeys)
    if (auto v = settings.find(k)) h.settings[k] = *v;
  h.fighter = Wux::GlobalPlayerData::Player1Prefab.get();
  h.opponent = Wux::GlobalPlayerData::EnemyPrefab.get();
  h.training = Wux::GlobalPlayerData::isTraining;
  h.defendHeld = InputManager::defendKeyDown;
  Wux::BattleManager& bm = Wux::BattleManager::shared();
  h.round = bm.round;
  h.playerWon = bm.playerWon();
  h.enemyWon = bm.enemyWon();
  KvStore& store = prefs();
  for (const char* k : kStoreKeys) {
    if (!store.hasKey(k)) continue;
    // The store is asked for text with "\x01" as the fallback. Getting the fallback back means the
    // key holds no text, and its value is then read as an integer.
    const std::string text = store.getString(k, "\x01");
    if (text != "\x01")
      h.storeStrings[k] = text;
    else
      h.storeInts[k] = store.getInt(k);
  }
  const Wux::DeviceClock& clock = Wux::TimeController::instance().deviceClock();
  const Wux::DateTime now = clock.utcNow();
  h.clockTicks = now.ticks;
  h.utcOffsetSeconds = clock.utcOffset(now).count();
  const Vec2 screen = ui.screenSize();
  h.screenWidth = std::max(1, static_cast<int>(screen.x));
  h.screenHeight = std::max(1, static_cast<int>(screen.y));
  h.ads = desktopAds ? "desktop" : "headless";
  const Wux::GameStateManager& gsm = Wux::GameStateManager::instance();
  // One list with entries is enough to count the roster as read; with both empty the replay will
  // not load it.
  h.roster = !gsm.players.empty() || !gsm.enemies.empty();
  h.battleWonReward = gsm.battleWonReward;
  h.time = engine.time().state();
  return h;
}

}  // namespace qv::app
