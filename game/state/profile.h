// The player's profile: owned fighters and their injuries, unlocked opponents, the current pair and
// the opponents beaten so far. Saved as one value of the key-value store (profile_codec.h).
#pragma once

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "game/state/date_time.h"

namespace Wux {

/// One owned fighter or unlocked opponent. Field names and order are those of the save.
struct PlayerInfo {
  int playerId = 0;
  /// Moment of the last injury (local time).
  Wux::DateTime deadTime;
  bool isDead = false;
  /// Stored, always false: a locked fighter has no record at all.
  bool isLocked = false;

  /// A new record as the game makes one: not injured, with deadTime 181 minutes before `now`, so
  /// the three-hour revival window already ended a minute ago. playerId stays 0; whoever adds
  /// the record sets it.
  static PlayerInfo fresh(Wux::DateTime now);
  /// The same, dated by the game clock (TimeController, created if needed). The game makes its
  /// records with this; a default-constructed record is only a blank for readers to fill.
  static PlayerInfo fresh();

  friend bool operator==(const PlayerInfo&, const PlayerInfo&) = default;
};

/// Records by fighter id, kept in insertion order: a .NET Dictionary that never lost an entry
/// enumerates (and saves) its entries in that order, and so does this.
class PlayerInfoMap {
 public:
  using Entry = std::pair<int, PlayerInfo>;

  const PlayerInfo* find(int id) const;
  PlayerInfo* find(int id);
  bool contains(int id) const { return find(id) != nullptr; }
  /// Replaces the record of `id` where it stands, or adds it at the end (the Dictionary indexer).
  void set(int id, PlayerInfo info);
  /// Adds a record at the end; false and no change when `id` already has one.
  bool add(int id, PlayerInfo info);

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

  friend bool operator==(const PlayerInfoMap&, const PlayerInfoMap&) = default;

 private:
  // Linear search: a roster has tens of entries, not thousands.
  std::vector<Entry> entries_;
};

/// The profile. Field names and order are those of the save.
struct UserInfo {
  /// Owned fighters by fighter id; a fighter without a record is locked.
  PlayerInfoMap playerInfo;
  /// Unlocked opponents by opponent id; an opponent without a record is locked.
  PlayerInfoMap enemyInfo;
  /// Current fighter; a stored 0 is read as 1 by the game state manager.
  int playerID = 0;
  /// Current opponent; a stored 0 is read as 1 by the game state manager.
  int enemyID = 0;
  /// Different opponents beaten, in the order of their first defeat.
  std::vector<int> lostEnemies;

  /// A new profile: fighter 1 owned and opponent 1 unlocked (records with playerId 0), both
  /// current, nothing beaten yet.
  static UserInfo fresh(Wux::DateTime now);
  /// The same, dated by the game clock.
  static UserInfo fresh();

  /// If fighter `charId` has a record: not injured any more, with deadTime 181 minutes before
  /// `now`. Does not save.
  void revivePlayer(int charId, Wux::DateTime now);
  /// The same at the game clock's time.
  void revivePlayer(int charId);
  /// Appends `charId` to lostEnemies unless it is already there. Does not save.
  void enemyLost(int charId);

  // The opponent-unlock rule (user_info_ops.cpp): it reads the roster's opponents from
  // GameStateManager and announces an unlock with an alert. Neither saves.

  /// With n opponents beaten (n > 0), unlockEnemy(n - 1, charId); nothing before the first win.
  void checkNShowUnlockEnemyMsg(int charId);
  /// Unlocks the first opponent of the roster, from position `index` on, that has no record:
  /// a new record under its id whose playerId is `charId` (the opponent whose defeat led to the
  /// unlock), and the "Congratulations" alert. Nothing when every opponent from there on is
  /// unlocked or `index` is outside the roster.
  void unlockEnemy(int index, int charId);

  friend bool operator==(const UserInfo&, const UserInfo&) = default;
};

/// The saved map of profiles; the game keeps its one profile under key 232.
using UserInfoMap = std::map<int, UserInfo>;

}  // namespace Wux
