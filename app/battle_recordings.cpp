/*
 * Starts and stops the recorder as scenes come and go, so that each battle lands in a file of its
 * own. The two engine signals work as a pair. While the old state can still be read, sceneBuilding
 * decides whether a battle begins, stops the old recording, reseeds the generator and leaves its
 * verdict in starting_. Then sceneLoaded uses that flag up and opens the new file. Room is made
 * before the file is opened, and the files that count for it are those that parse in full.
 */
#include "app/battle_recordings.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>

#include "game/battle/battle_manager.h"
#include "platform/log.h"
#include "platform/random.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "battle-";
constexpr std::string_view kExtension = ".jsonl";

/// A name that sorts by time: battle-YYYYMMDD-HHMMSS-mmm.jsonl (UTC), made unique with a count.
std::string freshName(const std::string& folder) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&secs, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  char base[48];
  std::snprintf(base, sizeof base, "%s-%03d", stamp, static_cast<int>(ms));
  std::string name = std::string(kPrefix) + base + std::string(kExtension);
  // The count starts at 2: if the name ending in "-678.jsonl" is taken, the next try ends in
  // "-678-2.jsonl", then "-678-3.jsonl".
  for (int n = 2; fs::exists(fs::path(folder) / name); ++n)
    name = std::string(kPrefix) + base + "-" + std::to_string(n) + std::string(kExtension);
  return (fs::path(folder) / name).string();
}

}  // namespace

BattleRecordings::BattleRecordings(Engine& engine, UiSystem& ui, ReplayRecorder& recorder, std::string folder,
                                   bool desktopAds)
    : engine_(engine), ui_(ui), recorder_(recorder), folder_(std::move(folder)), desktopAds_(desktopAds) {
  building_ = engine_.sceneBuilding.add([this](const std::string& scene) { sceneBuilding(scene); });
  loaded_ = engine_.sceneLoaded.add([this](const std::string& scene) { sceneLoaded(scene); });
}

// The handlers capture this, so they come off before the object goes; the stop then ends a
// recording still under way.
BattleRecordings::~BattleRecordings() {
  engine_.sceneBuilding.remove(building_);
  engine_.sceneLoaded.remove(loaded_);
  recorder_.stop();
}

std::vector<std::string> BattleRecordings::listReplays(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception, and so an empty list.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && name.starts_with(kPrefix) && name.ends_with(kExtension))
      paths.push_back(entry.path().string());
  }
  // A directory is read in no set order. The stamp in the names has fixed widths, so sorting by
  // text puts the older times first, which prune relies on.
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> whole;
  for (const std::string& path : paths) {
    Replay replay;
    std::string error;
    if (readReplay(path, replay, error))
      whole.push_back(path);
    else
      logWarning("Replays: skipping a damaged file: " + error);
  }
  return whole;
}

void BattleRecordings::prune(const std::string& folder, size_t keep) {
  std::vector<std::string> whole = listReplays(folder);
  if (whole.size() <= keep) return;
  std::error_code ec;
  // With 22 whole files and keep at 19, i + 19 < 22 holds for 0, 1 and 2, so the three oldest go.
  // A file that cannot be removed is passed over.
  for (size_t i = 0; i + keep < whole.size(); ++i) fs::remove(whole[i], ec);
}

void BattleRecordings::sceneBuilding(const std::string& scene) {
  // The last frame of the old scene has run: its file is whole.
  const Wux::BattleManager& bm = Wux::BattleManager::shared();
  const bool freshBattle = bm.round == 1 && bm.playerWon() == 0 && bm.enemyWon() == 0;
  // A round of the battle being recorded goes on in "Game"; a rematch is a new battle.
  starting_ = scene == "Game" && (!recorder_.recording() || freshBattle);
  if (scene != "Game" || starting_) recorder_.stop();
  // A fresh seed for the battle, set before its scene is built, so that the file repeats it.
  if (starting_) Random::global().setSeed(std::random_device{}());
}

void BattleRecordings::sceneLoaded(const std::string&) {
  // Loads of other scenes and of later rounds end here.
  if (!starting_) return;
  starting_ = false;
  startBattle();
}

void BattleRecordings::startBattle() {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    logWarning("Replays: cannot make the folder " + folder_ + ": " + ec.message());
    return;
  }
  // The new file makes up the number.
  prune(folder_, kReplaysKept - 1);
  ReplayHeader header = ReplayRecorder::headerNow(engine_, ui_, "Game", desktopAds_);
  std::string error;
  if (!recorder_.start(freshName(folder_), header, error)) logWarning("Replays: " + error);
}

}  // namespace qv::app
