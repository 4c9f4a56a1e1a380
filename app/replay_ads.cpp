/*
 * Carries the state of the ads from a recording into its replay. captureAdServices reads it from
 * the shared controller and the network; restoreAdServices starts the client again under the
 * recorded ids and then puts each ad into its recorded state. From then on ReplayAdAnswers feeds
 * the recorded load answers to the network frame by frame. Capture and restore both go through
 * rolesOf, so an ad is known by the same role name on both sides.
 */
#include "app/replay_ads.h"

#include <algorithm>
#include <optional>

#include "game/services/admob_controller.h"
#include "platform/log.h"
#include "platform/random.h"

namespace qv::app {
namespace {

// Goes back from a name by comparing it with adStateName of each listed state, so the spelling
// lives in one place. An unknown name gives none.
std::optional<AdState> stateFromName(const std::string& name) {
  for (AdState s : {AdState::Created, AdState::Loading, AdState::Loaded, AdState::Failed, AdState::Showing,
                    AdState::Closed})
    if (name == adStateName(s)) return s;
  return std::nullopt;
}

/// The game's ads in the order the client makes them once it has started.
struct Role {
  const char* name;
  // Null while the client has not made this ad.
  const Ad* ad;
  bool visible;
};
// The pointers are borrowed from the controller, so the list is for use at once. Visibility is
// asked of the banner alone; the others are put down as false.
std::vector<Role> rolesOf(const Wux::AdmobController& c) {
  return {{"banner", c.bannerAd.get(), c.bannerAd && c.bannerAd->isVisible()},
          {"rewarded", c.rVideoAd.get(), false},
          {"interstitial", c.admobIntestitial.get(), false},
          {"static", c.staticAds.get(), false}};
}

}  // namespace

ReplayAdServices captureAdServices(const AdNetwork& network, std::string headlessMode) {
  ReplayAdServices out;
  const Wux::AdmobController& c = Wux::AdmobController::shared();
  out.started = c.isAdInitialized;
  out.mode = std::move(headlessMode);
  out.nextId = network.nextId();
  // An unstarted client leaves the ad list empty, and restoreAdServices then does nothing.
  if (!out.started) return out;
  for (const Role& role : rolesOf(c)) {
    if (!role.ad) continue;
    out.ads.push_back({role.name, network.idOf(role.ad), adStateName(role.ad->state()), role.visible});
  }
  return out;
}

void restoreAdServices(Engine& engine, const ReplayAdServices& state, AdNetwork& network) {
  if (!state.started) return;
  std::vector<std::uint64_t> ids;
  for (const auto& slot : state.ads) ids.push_back(slot.id);
  // The ids go in before the client makes its ads; the comparison with idOf below depends on that.
  network.reserveIds(std::move(ids), state.nextId);
  // The client starts as the run's services start it, its reports handed to the main thread.
  Wux::AdmobController& c = Wux::AdmobController::shared();
  c.bindMainThread(engine.dispatcher());
  c.preLoadAds();
  network.completeInitialize();
  network.flush();
  engine.dispatcher().runPending();
  // Read only after the pending work has run, since the pointers are copied as they stand at this
  // moment.
  const std::vector<Role> roles = rolesOf(c);
  for (const auto& slot : state.ads) {
    const auto role = std::find_if(roles.begin(), roles.end(), [&](const Role& r) { return slot.role == r.name; });
    const std::optional<AdState> s = stateFromName(slot.state);
    // The order of the tests matters: role, its ad and the state are each checked before they are
    // used. An ad that fails costs a warning, and the rest are still put back.
    if (role == roles.end() || !role->ad || !s || network.idOf(role->ad) != slot.id ||
        !network.restore(slot.id, *s, slot.visible)) {
      logWarning("Replay: the " + slot.role + " ad cannot be put back as it stood (" + slot.state + ")");
      continue;
    }
  }
  // What starting took of the network is not part of the play.
  network.flush();
  network.takeJournal();
  network.takeAnswers();
}

bool isRecordedAdAnswer(const ScriptEvent& ev) { return ev.kind == "ad" && ev.getString("stage") == "services"; }

ReplayAdAnswers::ReplayAdAnswers(Engine& engine, AdNetwork& network, const std::vector<ScriptEvent>& events)
    : engine_(engine), network_(network) {
  // A multimap keeps equal keys in the order they were added, so answers of the same frame are
  // given in the order of the events.
  for (const ScriptEvent& ev : events)
    if (isRecordedAdAnswer(ev)) answers_.emplace(ev.frame, ev);
  // Just before the stand-in's own step.
  engine_.addSystem(*this, SystemPriority::Services - 1);
}

// The engine was handed this object in the constructor, so it has to let go of it before it is
// destroyed.
ReplayAdAnswers::~ReplayAdAnswers() { engine_.removeSystem(*this); }

void ReplayAdAnswers::beginFrame(Engine& engine) {
  auto [first, last] = answers_.equal_range(engine.time().frameCount());
  for (auto it = first; it != last; ++it) {
    const ScriptEvent& ev = it->second;
    // The values are thrown away: the draws only move the generator on as far as the recorded
    // answer did, so that the game's next draw matches the recording.
    for (int i = 0, n = static_cast<int>(ev.getNumber("draws")); i < n; ++i) Random::global().value();
    const bool fill = ev.getString("action") == "fill";
    const auto id = static_cast<std::uint64_t>(ev.getNumber("ad"));
    if (!network_.answerLoad(id, fill, ev.getString("error", "No fill"), ev.getNumber("draws") > 0))
      logWarning("Replay line " + std::to_string(ev.line) + ": ad " + std::to_string(id) + " waits for no answer");
  }
}

}  // namespace qv::app
