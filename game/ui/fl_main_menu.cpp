/*
 * Drives the main screen from shared state and starts battles. The constructor registers the
 * button handlers by name, start() hands the two configured values to GameStateManager, and
 * update() polls the coin count and the rewarded-video state. Both battle buttons write the chosen
 * pair's prefab names and the training flag into GlobalPlayerData, start the overlay and then
 * request the scene. That shared data has to be set before the load, because loadGameScene()
 * passes on nothing but the scene's name.
 */
#include "game/ui/fl_main_menu.h"

#include <cctype>
#include <charconv>

#include "game/battle/battle_manager.h"
#include "game/battle/global_player_data.h"
#include "game/services/admob_controller.h"
#include "game/services/social_manager.h"
#include "game/services/time_controller.h"
#include "game/services/vantro_ads_manager.h"
#include "game/state/characters.h"
#include "game/state/game_state_manager.h"
#include "game/ui/fl_settings.h"
#include "game/ui/in_app_ui.h"
#include "game/ui/loading_scene.h"
#include "game/ui/panel_visibility.h"
#include "game/ui/player_selection_ui.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace Wux {
namespace {

/// A whole-number setting; a value that is not one is a warning line and the default.
int intSetting(const char* key, int def) {
  const std::optional<std::string> text = qv::Settings::global().find(key);
  if (!text) return def;
  int value = def;
  // An overflowing number comes back as an error in ec. The second test below catches trailing
  // characters: "35x" parses as 35, but end stops at the x, so the default is returned.
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size()) {
    qv::logWarning(std::string("Setting ") + key + " is not a whole number: " + *text);
    return def;
  }
  return value;
}

/// The name of the entry with this id in capitals, as the card shows it; "" for none.
std::string nameOf(const std::vector<CharacterModel>& list, int id) {
  for (const CharacterModel& c : list)
    if (c.charId == id) {
      std::string name = c.name;
      // toupper() is undefined for a negative char, so each byte passes through unsigned char
      // first.
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return name;
    }
  return {};
}

}  // namespace

// Only the exact text "true" turns the test build on; "True" or "1" leaves it off. Each handler is
// registered under a string key, so renaming a method does not rename its key.
fl_MainMenu::fl_MainMenu()
    : isTestBuild(qv::Settings::global().get(kTestBuildSetting, "false") == "true"),
      battleWonReward(intSetting(kBattleWonRewardSetting, kDefaultBattleWonReward)) {
  bindMethod("fightButtonClicked", [this] { fightButtonClicked(); });
  bindMethod("trainingButtonClicked", [this] { trainingButtonClicked(); });
  bindMethod("changePlayerButtonClicked", [this] { changePlayerButtonClicked(); });
  bindMethod("changeOpponentButtonClicked", [this] { changeOpponentButtonClicked(); });
  bindMethod("settingsButtonClicked", [this] { settingsButtonClicked(); });
  bindMethod("shareButtonClicked", [this] { shareButtonClicked(); });
  bindMethod("videoButtonClicked", [this] { videoButtonClicked(); });
  bindMethod("inAppButtonClicked", [this] { inAppButtonClicked(); });
  bindMethod("changeButtonClicked", [this] { changeButtonClicked(); });
  bindMethod("updateImages", [this] { updateImages(); });
}

void fl_MainMenu::start() {
  GameStateManager& gsm = GameStateManager::instance();
  // The component's fields overwrite what the singleton held, so a value changed there earlier
  // does not survive this start.
  gsm.isTesting = isTestBuild;
  gsm.battleWonReward = battleWonReward;
  startRoutine(TimeController::instance().getServerTime(), "getServerTime");
  VantroAdsManager::shared().showBannerAd();
  updateImages();
}

void fl_MainMenu::update() {
  if (lblCoins) lblCoins->text = std::to_string(GameStateManager::instance().coins);
  if (!btnVideoAd) return;
  qv::GameObject& button = btnVideoAd->gameObject();
  const bool loaded = AdmobController::shared().isRewardedVideoLoaded();
  // The button's own active flag serves as the remembered state, so setActive() is called only
  // when the loaded state has changed.
  if (!button.activeSelf() && loaded) {
    button.setActive(true);
  } else if (button.activeSelf() && !loaded) {
    button.setActive(false);
  }
}

void fl_MainMenu::updateImages() {
  const GameStateManager& gsm = GameStateManager::instance();
  const Characters* roster = characters.get();
  // Without a roster the portraits are cleared and the names emptied, so no earlier pair stays on
  // screen.
  if (player) player->sprite = roster ? roster->imageForPlayerId(gsm.currentPlayer()) : nullptr;
  if (opponent) opponent->sprite = roster ? roster->imageForEnemyId(gsm.currentEnemy()) : nullptr;
  if (lblPlayerName) lblPlayerName->text = roster ? nameOf(roster->players, gsm.currentPlayer()) : "";
  if (lblOpponentName) lblOpponentName->text = roster ? nameOf(roster->enemies, gsm.currentEnemy()) : "";
}

void fl_MainMenu::choosePair() {
  const GameStateManager& gsm = GameStateManager::instance();
  const Characters* roster = characters.get();
  // With no roster both names become empty instead of keeping the pair of an earlier battle.
  GlobalPlayerData::Player1Prefab = roster ? roster->prefabForPlayerId(gsm.currentPlayer()) : std::string();
  GlobalPlayerData::EnemyPrefab = roster ? roster->prefabForEnemyId(gsm.currentEnemy()) : std::string();
}

void fl_MainMenu::fightButtonClicked() {
  AdmobController::shared().showStaticAds();
  GameStateManager& gsm = GameStateManager::instance();
  // The callback can run after this call has returned, so it holds a handle and tests it before
  // use instead of capturing a bare this.
  qv::Handle<fl_MainMenu> self(*this);
  // A revival paid in the alert runs this again, so the fight starts without a second tap.
  const bool injured = gsm.checkNShowIsPlayerDead(gsm.currentPlayer(), InAppUIRef(inAppUI.get()),
                                                  [self](GameStateManager&, int) {
                                                    if (self) self->fightButtonClicked();
                                                  });
  // The pair, the training flag and the battle info are still untouched by this method here, so an
  // injured fighter leaves them as they were. The rerun after a revival passes through the same
  // check again.
  if (injured) return;
  BattleManager::shared().resetBattleInfo();
  choosePair();
  GlobalPlayerData::isTraining = false;
  if (LoadingScene* overlay = loading.get()) overlay->startAnimation();
  loadGameScene();
}

void fl_MainMenu::trainingButtonClicked() {
  AdmobController::shared().showStaticAds();
  // The flag is shared and keeps its value between battles: this path sets it and the fight path
  // clears it, so neither inherits the other's choice.
  GlobalPlayerData::isTraining = true;
  choosePair();
  if (LoadingScene* overlay = loading.get()) overlay->startAnimation();
  loadGameScene();
}

void fl_MainMenu::loadGameScene() {
  AdmobController::shared().showStaticAds();
  engine().loadScene(kBattleScene);
}

void fl_MainMenu::openSelector(bool enemies) {
  AdmobController::shared().showStaticAds();
  // Set before the panel is shown, because the selection cells read this flag to choose between
  // the enemy and the player list.
  GlobalPlayerData::isEnemySelector = enemies;
  if (playerSelectionUI* panel = selector.get()) panel->showUI();
}

void fl_MainMenu::changePlayerButtonClicked() { openSelector(false); }

void fl_MainMenu::changeOpponentButtonClicked() { openSelector(true); }

void fl_MainMenu::settingsButtonClicked() {
  AdmobController::shared().showStaticAds();
  if (fl_settings* panel = settingsUI.get()) showPanel(&panel->gameObject());
}

void fl_MainMenu::shareButtonClicked() { SocialManager::instance().linkShare(); }

void fl_MainMenu::videoButtonClicked() { VantroAdsManager::shared().showRewardedVideo(); }

void fl_MainMenu::inAppButtonClicked() {
  // Activating the object is enough, since its onEnable() refreshes the balance and the video
  // button.
  if (InAppUI* screen = inAppUI.get()) screen->gameObject().setActive(true);
}

}  // namespace Wux
