// The process-wide game state that outlives scenes: coins, the sound and music switches, the
// player's profile and its save, the roster lists, injuries and revivals, purchases, the
// bookkeeping at the end of a battle, and the level numbers of the level scenes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/services/time_controller.h"
#include "game/state/characters.h"
#include "game/state/in_app_ui_ref.h"
#include "game/state/profile.h"

namespace qv {
class Engine;
}

namespace Wux {

/// How a battle ended.
enum class BattleResult { PlayerLose = 0, PlayerWin = 1, Tied = 2 };

/// A plain object created on first use (instance()) and kept for the process. Main thread only.
///
/// Creation reads coins, switches and level numbers from the key-value store and loads the saved
/// profile, or starts a new one. Every profile change is saved at once (without a flush); every
/// coin change is stored and flushed at once.
///
/// Scenes are loaded through the engine given to setEngine(); the app sets it once it made the
/// engine. The coins screen is passed to the operations that may open it as an InAppUIRef.
class GameStateManager {
 public:
  /// Receives the manager and the id of the fighter that was revived.
  using DidRevive = std::function<void(GameStateManager& sender, int charId)>;

  /// The store key of the coin balance.
  static constexpr std::string_view loser = "_loser";
  /// The store key of the saved profile.
  static constexpr std::string_view kProfileKey = ".testArKit";
  /// Coins the injury alert asks for a revival.
  static constexpr int kReviveCost = 100;

  /// Reads the store; use instance().
  GameStateManager();

  /// The single instance, created at first use.
  static GameStateManager& instance();

  /// The engine that showLevel() and showMainMenu() load scenes with; none clears it.
  /// resetAllSingletons() clears it too.
  static void setEngine(qv::Engine* engine);
  static qv::Engine* engine();

  // State ------------------------------------------------------------------------------------
  /// Highest level the player may start in the level scenes; raised when a level is won.
  int level = 0;
  /// Music switch: 1 on, 2 off; any value other than 1 counts as off.
  int music = 0;
  /// Sound-effects switch, the same way.
  int sound = 0;
  int coins = 0;
  /// Power-ups bought for the coming fight.
  bool isDoublePunch = false;
  bool isDoubleKick = false;
  /// The roster's lists, copied in by Characters when the main screen starts; empty before.
  std::vector<CharacterModel> players;
  std::vector<CharacterModel> enemies;
  /// Level chosen for the level scenes.
  int levelToLoad = 0;
  /// Asks the main screen to open its level list when it next starts.
  bool shouldShowLevelUI = false;
  bool isTesting = false;
  /// Coins paid for a won battle; set by the main menu.
  int battleWonReward = 0;
  UserInfo userInfo;

  /// The current fighter and opponent; a stored 0 reads as 1.
  int currentPlayer() const;
  int currentEnemy() const;

  // Switches ---------------------------------------------------------------------------------
  bool isMusicOn() const { return music == 1; }
  bool isSoundOn() const { return sound == 1; }
  /// 1 becomes 2, anything else 1; stored without a flush.
  void toggleMusic();
  void toggleSound();

  // Coins ------------------------------------------------------------------------------------
  /// Adds `pCoin` (negative takes), stores and flushes. The balance stops at the limits of int.
  void updateCoin(int pCoin);
  /// Takes `pCoin` coins when there are that many; false and no change for `pCoin` <= 0 or too
  /// few coins.
  bool deductCoin(int pCoin);

  // Selection and ownership ------------------------------------------------------------------
  void updatePlayer(int playerId);
  void updateEnemy(int enemyId);
  void updatePlayerInfo(int playerID, int enemyID);
  bool isPlayerLocked(int playerId) const;
  bool isEnemyLocked(int enemyId) const;
  /// Buys a locked fighter: takes `price` coins, adds its record, saves, and flushes both at
  /// once. With too few coins (or a price <= 0) opens the coins screen and returns false. A
  /// fighter that is already owned costs nothing and keeps its record (true, a warning line).
  bool buyPlayer(int charId, int price, InAppUIRef inAppRef);
  /// As buyPlayer for an opponent, except that an opponent already unlocked still costs the
  /// price and is not added again (true, no save).
  bool buyEnemy(int charId, int price, InAppUIRef inAppRef);

  // Injuries ---------------------------------------------------------------------------------
  /// The fighter has a record marked injured (no time check).
  bool isPlayerDead(int playerId) const;
  /// The current fighter is injured. Once its three hours are over it is revived and saved here.
  bool isPlayerDead();
  /// The moment the fighter heals, three hours after its injury; none without a record.
  std::optional<Wux::DateTime> playerDeadTime(int playerID) const;
  /// The time until the fighter heals (negative once it is due); zero for an id without record.
  TimeSpan remainingTimeForPlayer(int charId) const;
  /// The current fighter's remaining time as "2h 5m 9s".
  std::string remainingTimeForCurrPlayer() const;
  /// "<hours>h <minutes>m <seconds>s" of a span, hours counted in full (26h, not 2h).
  static std::string remainingTimeText(TimeSpan r);
  /// Before a fight or a selection: false for a fighter that may fight (one whose injury is over
  /// is revived and saved). For an injured one shows the injury alert and returns true; its
  /// revive button takes 100 coins, revives, saves and calls `didRevive`, or opens the coins
  /// screen when there are not enough coins.
  bool checkNShowIsPlayerDead(int charId, InAppUIRef inAppRef, DidRevive didRevive = {});
  /// The stored current fighter (0 stays 0 here) is injured now: its record is replaced.
  void markDead();
  void revivePlayer(int playerId);

  // Opponents and battles --------------------------------------------------------------------
  void enemyLost(int charId);
  int enemyLostCount() const;
  void checkNShowEnemyUnlockMsg();
  /// Once per finished battle, after the controller paid the reward or recorded the injury:
  /// clears the power-ups and logs the result. A win adds one coin in memory only; it reaches
  /// the store with the next coin change.
  void onBattleEnd(BattleResult result);

  // Save -------------------------------------------------------------------------------------
  /// Stores the profile under ".testArKit" (no flush).
  void save();
  /// Loads the saved profile, or starts a new one when there is none or it is unreadable.
  void loadGameState();

  // Level scenes -----------------------------------------------------------------------------
  int currentLevel() const { return level; }
  /// Loads level `pLevel` when it is not above `level`; otherwise nothing.
  void loadLevel(int pLevel);
  void loadNextLevel();
  void saveLevelToLoad();
  /// Level `pLevel` was won: the next one may be started from now on ("userlevel", no flush).
  /// A replay of an earlier level changes nothing.
  void levelCompleted(int pLevel);
  /// Loads "Level1" … "Level15" for levelToLoad (0 and below load Level15; above 15 it wraps).
  void showLevel();
  /// The scene showLevel() loads for a level number.
  static std::string levelSceneName(int levelToLoad);
  void showMainMenu();

 private:
  /// The creation step: store values, then the profile.
  void loadLevel();
  void storeCoins();
  /// Takes coins and stores the balance; the caller flushes once its change is saved too.
  void spend(int price);
  void loadScene(const std::string& name);
};

}  // namespace Wux
