#include "game/state/game_state_manager.h"

#include <cstdint>
#include <limits>

#include "game/services/analytics_manager.h"
#include "game/state/prefstash_serialize.h"
#include "game/state/profile_codec.h"
#include "game/ui/wux_alert.h"
#include "platform/engine.h"
#include "platform/kvstore.h"
#include "platform/log.h"
#include "platform/singleton.h"
#include "platform/trace.h"

namespace Wux {
namespace {

constexpr std::string_view kSoundKey = "sound";
constexpr std::string_view kMusicKey = "music";
constexpr std::string_view kLevelToLoadKey = "leveltoload";
constexpr std::string_view kUserLevelKey = "userlevel";

constexpr int kStartCoins = 150;
constexpr int kOn = 1;
constexpr int kOff = 2;
constexpr int kLevelScenes = 15;
/// A fighter heals this long after its injury.
constexpr int64_t kReviveAfterMinutes = 180;

Wux::DateTime now() { return TimeController::instance().currTime(); }

int toggled(int value) { return value == kOn ? kOff : kOn; }

int saturatingAdd(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

/// Where scene loads go. Tests make an engine per test: a fresh process has none.
qv::ProcessValue<qv::Engine*> gameEngine;

}  // namespace

GameStateManager::GameStateManager() { loadLevel(); }

GameStateManager& GameStateManager::instance() { return qv::Singleton<GameStateManager>::instance(); }

void GameStateManager::setEngine(qv::Engine* engine) { gameEngine = engine; }
qv::Engine* GameStateManager::engine() { return gameEngine; }

void GameStateManager::loadLevel() {
  qv::KvStore& store = qv::prefs();
  coins = store.getInt(loser, kStartCoins);
  levelToLoad = store.getInt(kLevelToLoadKey, 0);
  level = store.getInt(kUserLevelKey, 1);
  sound = store.getInt(kSoundKey, kOn);
  music = store.getInt(kMusicKey, kOn);
  loadGameState();
}

int GameStateManager::currentPlayer() const { return userInfo.playerID == 0 ? 1 : userInfo.playerID; }
int GameStateManager::currentEnemy() const { return userInfo.enemyID == 0 ? 1 : userInfo.enemyID; }

// --- Switches ----------------------------------------------------------------------------------

void GameStateManager::toggleMusic() {
  music = toggled(music);
  qv::prefs().setInt(kMusicKey, music);
}

void GameStateManager::toggleSound() {
  sound = toggled(sound);
  qv::prefs().setInt(kSoundKey, sound);
}

// --- Coins -------------------------------------------------------------------------------------

void GameStateManager::storeCoins() {
  qv::KvStore& store = qv::prefs();
  store.setInt(loser, coins);
  store.flush();
  // After the flush: a harness that kills the game may count every balance traced as on disk.
  qv::trace::emit("coins", {{"coins", std::int64_t{coins}}});
}

void GameStateManager::updateCoin(int pCoin) {
  coins = saturatingAdd(coins, pCoin);
  storeCoins();
}

bool GameStateManager::deductCoin(int pCoin) {
  if (pCoin <= 0 || coins < pCoin) return false;
  coins -= pCoin;
  storeCoins();
  return true;
}

// --- Selection and ownership -------------------------------------------------------------------

void GameStateManager::updatePlayer(int playerId) {
  userInfo.playerID = playerId;
  save();
}

void GameStateManager::updateEnemy(int enemyId) {
  userInfo.enemyID = enemyId;
  save();
}

void GameStateManager::updatePlayerInfo(int playerID, int enemyID) {
  userInfo.playerID = playerID;
  userInfo.enemyID = enemyID;
  save();
}

bool GameStateManager::isPlayerLocked(int playerId) const { return !userInfo.playerInfo.contains(playerId); }
bool GameStateManager::isEnemyLocked(int enemyId) const { return !userInfo.enemyInfo.contains(enemyId); }

void GameStateManager::spend(int price) {
  coins -= price;
  qv::prefs().setInt(loser, coins);
}

bool GameStateManager::buyPlayer(int charId, int price, InAppUIRef inAppRef) {
  if (price > 0 && coins >= price) {
    // Buying is only offered for a locked fighter. Charging again for an owned one would take
    // coins for nothing, and a new record would wipe its injury.
    if (userInfo.playerInfo.contains(charId)) {
      qv::logWarning("Fighter " + std::to_string(charId) + " is owned already; nothing bought");
      return true;
    }
    spend(price);
    PlayerInfo info = PlayerInfo::fresh();
    info.playerId = charId;
    userInfo.playerInfo.add(charId, info);
    save();
    // One flush for the payment and the fighter: a crash keeps both or neither.
    qv::prefs().flush();
    return true;
  }
  inAppRef.show();
  return false;
}

bool GameStateManager::buyEnemy(int charId, int price, InAppUIRef inAppRef) {
  if (price > 0 && coins >= price) {
    spend(price);
    if (!userInfo.enemyInfo.contains(charId)) {
      PlayerInfo info = PlayerInfo::fresh();
      info.playerId = charId;
      userInfo.enemyInfo.add(charId, info);
      save();
    }
    qv::prefs().flush();
    return true;
  }
  inAppRef.show();
  return false;
}

// --- Injuries ----------------------------------------------------------------------------------

bool GameStateManager::isPlayerDead(int playerId) const {
  const PlayerInfo* info = userInfo.playerInfo.find(playerId);
  return info && info->isDead;
}

bool GameStateManager::isPlayerDead() {
  const int f = currentPlayer();
  if (!isPlayerDead(f)) return false;
  std::optional<Wux::DateTime> healed = playerDeadTime(f);
  if (!healed) return false;
  if (now().ticks > healed->ticks) {
    userInfo.revivePlayer(f);
    save();
    return false;
  }
  return true;
}

std::optional<Wux::DateTime> GameStateManager::playerDeadTime(int playerID) const {
  const PlayerInfo* info = userInfo.playerInfo.find(playerID);
  if (!info) return std::nullopt;
  return info->deadTime.plusMinutes(kReviveAfterMinutes);
}

TimeSpan GameStateManager::remainingTimeForPlayer(int charId) const {
  std::optional<Wux::DateTime> healed = playerDeadTime(charId);
  if (!healed) return TimeSpan{0};
  return TimeSpan{healed->ticks - now().ticks};
}

std::string GameStateManager::remainingTimeForCurrPlayer() const {
  return remainingTimeText(remainingTimeForPlayer(currentPlayer()));
}

std::string GameStateManager::remainingTimeText(TimeSpan r) {
  // Each part is truncated towards zero, so a negative span reads "0h -1m -5s".
  const auto hours = std::chrono::duration_cast<std::chrono::hours>(r);
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(r - hours);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(r - hours - minutes);
  return std::to_string(hours.count()) + "h " + std::to_string(minutes.count()) + "m " +
         std::to_string(seconds.count()) + "s";
}

bool GameStateManager::checkNShowIsPlayerDead(int charId, InAppUIRef inAppRef, DidRevive didRevive) {
  if (!isPlayerDead(charId)) return false;
  if (now().ticks > playerDeadTime(charId)->ticks) {
    userInfo.revivePlayer(charId);
    save();
    return false;
  }
  const std::string message = "Selected player is dead. It will be revived in " +
                              remainingTimeText(remainingTimeForPlayer(charId)) +
                              ". Revive/Change player to continue playing.";
  // The button may be pressed after a reset in tests: it reaches the manager afresh.
  auto revive = [charId, inAppRef, didRevive = std::move(didRevive)] {
    GameStateManager& gsm = GameStateManager::instance();
    if (gsm.coins >= kReviveCost) {
      gsm.spend(kReviveCost);
      gsm.revivePlayer(charId);
      // One flush for the payment and the revival: a crash keeps both or neither.
      qv::prefs().flush();
      AnalyticsManager::instance().LogEvent(AnalyticsManager::Player_Revive);
      if (didRevive) didRevive(gsm, charId);
    } else {
      inAppRef.show();
    }
  };
  WuxAlert::showAlertWith("Player is Dead", message, "OK", "Revive with 100 Coins.", {}, std::move(revive));
  AnalyticsManager::instance().LogEvent(AnalyticsManager::Player_Dead);
  return true;
}

void GameStateManager::markDead() {
  const int id = userInfo.playerID;
  PlayerInfo info = PlayerInfo::fresh();
  info.playerId = id;
  info.isDead = true;
  info.deadTime = now();
  // Replacing in place is where a removed and re-added entry lands in the saved map too.
  userInfo.playerInfo.set(id, info);
  save();
}

void GameStateManager::revivePlayer(int playerId) {
  userInfo.revivePlayer(playerId);
  save();
}

// --- Opponents and battles ---------------------------------------------------------------------

void GameStateManager::enemyLost(int charId) {
  userInfo.enemyLost(charId);
  save();
}

int GameStateManager::enemyLostCount() const { return static_cast<int>(userInfo.lostEnemies.size()); }

void GameStateManager::checkNShowEnemyUnlockMsg() { userInfo.checkNShowUnlockEnemyMsg(currentEnemy()); }

void GameStateManager::onBattleEnd(BattleResult result) {
  isDoubleKick = false;
  isDoublePunch = false;
  switch (result) {
    case BattleResult::PlayerLose:
      AnalyticsManager::instance().LogPlayerLose(levelToLoad);
      break;
    case BattleResult::PlayerWin:
      // Intended: in memory only; the next coin change stores it.
      coins = saturatingAdd(coins, 1);
      AnalyticsManager::instance().LogLevelCompleted(levelToLoad);
      AnalyticsManager::instance().LogEvent(AnalyticsManager::Player_Won);
      break;
    case BattleResult::Tied:
      break;
  }
}

// --- Save --------------------------------------------------------------------------------------

void GameStateManager::save() {
  PrefstashSerialize::Save(kProfileKey, UserInfoMap{{Wux::kProfileMapKey, userInfo}});
}

void GameStateManager::loadGameState() {
  // No key, or a value that cannot be read (Load has set it aside with a warning): a new profile.
  std::optional<UserInfoMap> saved = PrefstashSerialize::Load<UserInfoMap>(kProfileKey);
  if (saved) {
    auto entry = saved->find(Wux::kProfileMapKey);
    if (entry != saved->end()) {
      userInfo = std::move(entry->second);
      return;
    }
    // A good save that holds no profile of ours: nothing is wrong with it, so no warning, and
    // the value stays as it is until the new profile's first save replaces it.
    qv::logDebug(std::string(kProfileKey) + " holds no entry " + std::to_string(Wux::kProfileMapKey) +
                 "; starting a new profile");
  }
  userInfo = UserInfo::fresh();
}

// --- Level scenes ------------------------------------------------------------------------------

void GameStateManager::loadLevel(int pLevel) {
  if (level < pLevel) return;
  levelToLoad = pLevel;
  saveLevelToLoad();
  showLevel();
}

void GameStateManager::loadNextLevel() {
  levelToLoad = level;
  saveLevelToLoad();
  showLevel();
}

void GameStateManager::levelCompleted(int pLevel) {
  // Without this the level numbers could never grow: a player would be held at the first level.
  if (pLevel < 1 || pLevel >= std::numeric_limits<int>::max() || level > pLevel) return;
  level = pLevel + 1;
  qv::prefs().setInt(kUserLevelKey, level);
}

void GameStateManager::saveLevelToLoad() { qv::prefs().setInt(kLevelToLoadKey, levelToLoad); }

std::string GameStateManager::levelSceneName(int levelToLoad) {
  int n = levelToLoad;
  if (n <= 0) {
    n = kLevelScenes;
  } else if (n > kLevelScenes) {
    n %= kLevelScenes;
    if (n == 0) n = kLevelScenes;
  }
  return "Level" + std::to_string(n);
}

void GameStateManager::showLevel() { loadScene(levelSceneName(levelToLoad)); }

void GameStateManager::showMainMenu() { loadScene("MainScreen"); }

void GameStateManager::loadScene(const std::string& name) {
  if (qv::Engine* e = engine()) {
    e->loadScene(name);
  } else {
    qv::logError("GameStateManager has no engine to load " + name);
  }
}

}  // namespace Wux
