/*
 * Writes a replay's header as one line of JSON, and reads a whole replay back with checks on its
 * form. parseReplay goes line by line: readHeader takes the first, the others are events in frame
 * order, and an end line must close the file. Events are checked but not kept in parsed form; the
 * replay holds the full text, the last frame and a table with one step length for each frame. The
 * result is built in a local and reaches the caller only when everything has passed.
 */
#include "app/replay_file.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/battle/battle_manager.h"
#include "platform/json.h"

namespace qv::app {
namespace {

using Json = nlohmann::ordered_json;

// The nesting limit for each line. The header's deepest part takes 4 levels: the header,
// "ad_services", its "ads" list and a slot.
constexpr int kMaxDepth = 8;

/// The most frames a replay spans: a step for each is kept (about 19 hours at 60 a second).
constexpr std::int64_t kMaxFrames = std::int64_t{1} << 22;

/// A whole number that T holds: a larger one would come out cut to another value.
template <class T>
bool fitsInteger(const Json& j) {
  // The parser stores a number without a minus sign as unsigned, so that form is compared first:
  // for int, 2147483647 fits and 2147483648 does not. Negative numbers take the signed path below,
  // and 3.0 is refused because it is stored as a float.
  if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
  if (!j.is_number_integer()) return false;
  const std::int64_t v = j.get<std::int64_t>();
  return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
}

/// Reads a header field of the given type; false when it is missing or of another type.
template <class T>
bool field(const Json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it == j.end()) return false;
  // bool has to come first, because C++ counts it among the unsigned types and it would otherwise
  // land in that branch. In each branch a failed check returns before out is written.
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) return false;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) return false;
  } else if constexpr (std::is_floating_point_v<T>) {
    // A whole number is welcome in a floating field, so a step written as 0 can be read.
    if (!it->is_number()) return false;
  } else if constexpr (std::is_unsigned_v<T>) {
    if (!it->is_number_unsigned() || it->get<std::uint64_t>() > std::numeric_limits<T>::max()) return false;
  } else {
    if (!fitsInteger<T>(*it)) return false;
  }
  out = it->get<T>();
  return true;
}

// Fills h field by field and stops at the first fault, with the reason in why. h may then be half
// filled, which does no harm in parseReplay because it drops its local replay on failure.
bool readHeader(const Json& j, ReplayHeader& h, std::string& why) {
  // Passes ok through, so that a check and its early return fit on one line. A value out of range
  // gets the same message as a missing one.
  auto need = [&](bool ok, const char* name) {
    if (!ok) why = std::string("the header's \"") + name + "\" is missing or of the wrong type";
    return ok;
  };
  std::string kind;
  int version = 0;
  if (!field(j, "kind", kind) || kind != "replay") {
    why = "the first line is not a replay header";
    return false;
  }
  if (!need(field(j, "version", version), "version")) return false;
  // Settled before the other fields, because the version decides which of them must be there.
  if (version < ReplayHeader::kOldestVersion || version > ReplayHeader::kVersion) {
    why = "version " + std::to_string(version) + " is not one this program plays (" +
          std::to_string(ReplayHeader::kVersion) + ")";
    return false;
  }
  if (!need(field(j, "frame", h.firstFrame) && h.firstFrame >= 1, "frame")) return false;
  if (!need(field(j, "scene", h.scene) && !h.scene.empty(), "scene")) return false;
  if (!need(field(j, "seed", h.seed), "seed")) return false;
  if (!need(field(j, "step", h.step) && std::isfinite(h.step) && h.step >= 0, "step")) return false;
  if (!need(field(j, "fighter", h.fighter), "fighter")) return false;
  if (!need(field(j, "opponent", h.opponent), "opponent")) return false;
  if (!need(field(j, "training", h.training), "training")) return false;
  if (!need(field(j, "defend_held", h.defendHeld), "defend_held")) return false;
  if (!need(field(j, "ads", h.ads) && (h.ads == "headless" || h.ads == "desktop"), "ads")) return false;
  if (!need(field(j, "clock", h.clockTicks), "clock")) return false;
  if (!need(field(j, "utc_offset", h.utcOffsetSeconds), "utc_offset")) return false;

  auto time = j.find("time");
  if (!need(time != j.end() && time->is_object(), "time")) return false;
  // The clock must stand where the frame before the first one left it: a first frame of 101 needs
  // "frames" to be 100. A time scale of 0 is allowed.
  if (!need(field(*time, "frames", h.time.frames) && h.time.frames == h.firstFrame - 1 &&
                field(*time, "physics_steps", h.time.physicsSteps) && h.time.physicsSteps >= 0 &&
                field(*time, "time", h.time.time) && field(*time, "unscaled", h.time.unscaledTime) &&
                field(*time, "time_scale", h.time.timeScale) && h.time.timeScale >= 0,
            "time"))
    return false;

  auto battle = j.find("battle");
  // Replaying gives the score back one won round at a time: a side has won at most the rounds
  // that win the battle.
  auto score = [](int won) { return won >= 0 && won <= Wux::BattleManager::roundToWin; };
  // Each range test follows the read it depends on, so it never looks at a value that was not
  // there.
  if (!need(battle != j.end() && battle->is_object() && field(*battle, "round", h.round) && h.round >= 1 &&
                field(*battle, "player_won", h.playerWon) && score(h.playerWon) &&
                field(*battle, "enemy_won", h.enemyWon) && score(h.enemyWon),
            "battle"))
    return false;

  auto screen = j.find("screen");
  // The size is tested before the elements are touched, since indexing a constant JSON array past
  // its end is undefined.
  if (!need(screen != j.end() && screen->is_array() && screen->size() == 2 && fitsInteger<int>((*screen)[0]) &&
                fitsInteger<int>((*screen)[1]) && (*screen)[0].get<int>() > 0 && (*screen)[1].get<int>() > 0,
            "screen"))
    return false;
  h.screenWidth = (*screen)[0].get<int>();
  h.screenHeight = (*screen)[1].get<int>();

  auto settings = j.find("settings");
  if (!need(settings != j.end() && settings->is_object(), "settings")) return false;
  for (auto& [key, value] : settings->items()) {
    if (!need(value.is_string(), "settings")) return false;
    h.settings[key] = value.get<std::string>();
  }
  auto store = j.find("store");
  if (!need(store != j.end() && store->is_object(), "store")) return false;
  for (auto& [key, value] : store->items()) {
    // The type of the value picks the map: text goes to storeStrings and a whole number that fits
    // an int to storeInts. A value such as 1.5, true or null fails the header.
    if (value.is_string())
      h.storeStrings[key] = value.get<std::string>();
    else if (fitsInteger<int>(value))
      h.storeInts[key] = value.get<int>();
    else
      return need(false, "store");
  }
  // Below version 2 these fields are not looked for and adServices is left unset, which is also
  // how headerLine tells the two forms apart.
  if (version >= 2) {
    if (!need(field(j, "roster", h.roster), "roster")) return false;
    if (!need(field(j, "battle_won_reward", h.battleWonReward), "battle_won_reward")) return false;
    auto ads = j.find("ad_services");
    if (!need(ads != j.end() && ads->is_object(), "ad_services")) return false;
    // Gathered in a local, so that h.adServices is set only once every slot has been read. Role
    // and state names are not checked here; restoreAdServices warns about those it cannot match.
    ReplayAdServices a;
    auto list = ads->find("ads");
    if (!need(field(*ads, "started", a.started) && field(*ads, "mode", a.mode) && field(*ads, "next_id", a.nextId) &&
                  list != ads->end() && list->is_array(),
              "ad_services"))
      return false;
    for (const Json& item : *list) {
      ReplayAdServices::Slot slot;
      if (!need(item.is_object() && field(item, "role", slot.role) && field(item, "id", slot.id) &&
                    field(item, "state", slot.state) && field(item, "visible", slot.visible),
                "ad_services"))
        return false;
      a.ads.push_back(std::move(slot));
    }
    h.adServices = std::move(a);
  }
  return true;
}

}  // namespace

// The counterpart of readHeader: a key added or renamed here has to change there too. dump without
// an indent escapes line breaks inside strings, so the header stays on one line, as the reader
// needs. It throws on text that is not UTF-8.
std::string headerLine(const ReplayHeader& h) {
  Json j;
  j["frame"] = h.firstFrame;
  j["kind"] = "replay";
  // The newer version promises the ad state, the roster and the reward, and these are written
  // below under the same condition. Without adServices the roster and the reward are left out,
  // even if they are set.
  j["version"] = h.adServices ? ReplayHeader::kVersion : ReplayHeader::kOldestVersion;
  j["scene"] = h.scene;
  j["seed"] = h.seed;
  j["step"] = h.step;
  j["time"] = {{"frames", h.time.frames},
               {"physics_steps", h.time.physicsSteps},
               {"time", h.time.time},
               {"unscaled", h.time.unscaledTime},
               {"time_scale", h.time.timeScale}};
  // Made even when there are no settings, because readHeader refuses a header without this object;
  // "store" below is made for the same reason.
  j["settings"] = Json::object();
  for (const auto& [k, v] : h.settings) j["settings"][k] = v;
  j["fighter"] = h.fighter;
  j["opponent"] = h.opponent;
  j["training"] = h.training;
  j["defend_held"] = h.defendHeld;
  j["battle"] = {{"round", h.round}, {"player_won", h.playerWon}, {"enemy_won", h.enemyWon}};
  j["store"] = Json::object();
  for (const auto& [k, v] : h.storeStrings) j["store"][k] = v;
  // Both maps share one object, so a key found in both would keep its number, which is written
  // last.
  for (const auto& [k, v] : h.storeInts) j["store"][k] = v;
  j["clock"] = h.clockTicks;
  j["utc_offset"] = h.utcOffsetSeconds;
  j["screen"] = {h.screenWidth, h.screenHeight};
  j["ads"] = h.ads;
  if (h.adServices) {
    const ReplayAdServices& a = *h.adServices;
    Json ads = Json::array();
    for (const auto& slot : a.ads)
      ads.push_back({{"role", slot.role}, {"id", slot.id}, {"state", slot.state}, {"visible", slot.visible}});
    j["ad_services"] = {{"started", a.started}, {"mode", a.mode}, {"next_id", a.nextId}, {"ads", ads}};
    j["roster"] = h.roster;
    j["battle_won_reward"] = h.battleWonReward;
  }
  return j.dump();
}

bool readReplay(const std::string& path, Replay& out, std::string& error) {
  // Binary, so that the text kept in the replay is what the file holds, byte for byte.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "replay " + path + ": cannot be read";
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return parseReplay(buffer.str(), path, out, error);
}

// On failure out is left as it was, and error names the path and, for a fault in a line, its
// number. The path serves only for these messages; nothing is opened here.
bool parseReplay(std::string text, const std::string& path, Replay& out, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = "replay " + path + ": " + why;
    return false;
  };
  Replay r;
  r.text = std::move(text);

  std::istringstream lines(r.text);
  std::string line;
  int lineNo = 0;
  bool ended = false;
  std::int64_t lastFrame = 0;
  std::map<std::int64_t, double> stepChanges;
  while (std::getline(lines, line)) {
    ++lineNo;
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    // Blank lines still count in the numbers of the messages. As this test comes before the one
    // for ended, they may also follow the end line.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (ended) return fail(where + "events after the end line");
    JsonFault fault;
    auto j = parseStrictJson(line, kMaxDepth, fault);
    if (!j || !j->is_object())
      return fail(where + (lineNo == 1 ? "the header " : "") + "is not a whole JSON object (the file is damaged or cut off)");
    if (lineNo == 1) {
      std::string why;
      if (!readHeader(*j, r.header, why)) return fail(where + why);
      // The order check starts from the first frame, so an event on that very frame is accepted.
      lastFrame = r.header.firstFrame;
      continue;
    }
    auto frame = j->find("frame");
    auto kind = j->find("kind");
    if (frame == j->end() || !fitsInteger<std::int64_t>(*frame) || kind == j->end() || !kind->is_string())
      return fail(where + "an event needs a whole \"frame\" and a \"kind\"");
    const std::int64_t f = frame->get<std::int64_t>();
    // Equal frames pass, since several events may fall in one frame.
    if (f < lastFrame) return fail(where + "frame " + std::to_string(f) + " comes after frame " + std::to_string(lastFrame));
    if (f < r.header.firstFrame) return fail(where + "frame " + std::to_string(f) + " is before the first frame");
    // The step table below is as long as this span, so the limit keeps one huge frame number from
    // asking for that much memory. With a first frame of 1, the last one accepted is 4194304.
    if (f - r.header.firstFrame >= kMaxFrames)
      return fail(where + "frame " + std::to_string(f) + " is more than " + std::to_string(kMaxFrames) +
                  " frames after the first");
    lastFrame = f;
    const std::string k = kind->get<std::string>();
    if (k == "replay") return fail(where + "a second header");
    // The end line has passed the frame checks like any other event, so its frame becomes the
    // replay's last.
    if (k == "end") ended = true;
    if (k == "step") {
      auto dt = j->find("dt");
      if (dt == j->end() || !dt->is_number() || !std::isfinite(dt->get<double>()) || dt->get<double>() < 0)
        return fail(where + "a step needs a \"dt\" of 0 or more");
      // With two step lines for the same frame, the later one wins.
      stepChanges[f] = dt->get<double>();
    }
  }
  if (lineNo == 0) return fail("it is empty");
  // A file cut exactly between two lines still holds whole JSON on each, so only the absent end
  // line gives it away.
  if (!ended) return fail("it has no end line (the file is cut off)");
  r.lastFrame = lastFrame;
  double step = r.header.step;
  // Both ends count: frames 10 to 12 are 3.
  const std::int64_t frames = lastFrame - r.header.firstFrame + 1;
  r.steps.reserve(static_cast<size_t>(frames));
  for (std::int64_t i = 0; i < frames; ++i) {
    // A step length holds until the next change. With a header step of 0.016, first frame 10, a
    // change to 0.02 at frame 12 and the end at 13, the table is 0.016, 0.016, 0.02, 0.02.
    if (auto it = stepChanges.find(r.header.firstFrame + i); it != stepChanges.end()) step = it->second;
    r.steps.push_back(step);
  }
  out = std::move(r);
  return true;
}

}  // namespace qv::app
