/*
 * Creates fresh profiles and records and applies small changes to them in memory. The current time
 * comes in as a parameter, so nothing here reads a clock.
 */
#include "game/state/profile.h"

#include <algorithm>

namespace Wux {
namespace {

// A fresh or revived record is dated three hours and one minute back: just past the revival window.
constexpr int64_t kRevivedMinutesAgo = 181;

}  // namespace

PlayerInfo PlayerInfo::fresh(Wux::DateTime now) {
  PlayerInfo info;
  // At 12:00 this gives 08:59.
  info.deadTime = now.plusMinutes(-kRevivedMinutesAgo);
  return info;
}

const PlayerInfo* PlayerInfoMap::find(int id) const {
  for (const auto& [key, info] : entries_)
    if (key == id) return &info;
  return nullptr;
}

// The pointer leads into the vector, so a later set or add of a new id can leave it dangling.
PlayerInfo* PlayerInfoMap::find(int id) {
  for (auto& [key, info] : entries_)
    if (key == id) return &info;
  return nullptr;
}

void PlayerInfoMap::set(int id, PlayerInfo info) {
  // Overwriting in place keeps the entry's position, and with it the order in which the map is
  // enumerated and saved.
  if (PlayerInfo* existing = find(id)) {
    *existing = info;
  } else {
    entries_.emplace_back(id, info);
  }
}

bool PlayerInfoMap::add(int id, PlayerInfo info) {
  if (contains(id)) return false;
  entries_.emplace_back(id, info);
  return true;
}

UserInfo UserInfo::fresh(Wux::DateTime now) {
  UserInfo user;
  user.playerID = 1;
  user.enemyID = 1;
  user.playerInfo.add(1, PlayerInfo::fresh(now));
  user.enemyInfo.add(1, PlayerInfo::fresh(now));
  return user;
}

void UserInfo::revivePlayer(int charId, Wux::DateTime now) {
  if (PlayerInfo* info = playerInfo.find(charId)) {
    info->deadTime = now.plusMinutes(-kRevivedMinutesAgo);
    info->isDead = false;
  }
}

void UserInfo::enemyLost(int charId) {
  if (std::find(lostEnemies.begin(), lostEnemies.end(), charId) == lostEnemies.end()) lostEnemies.push_back(charId);
}

}  // namespace Wux
