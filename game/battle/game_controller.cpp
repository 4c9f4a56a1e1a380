// The round flow of the battle controller: start sequence, countdown, fight, the end of a round
// by death or time-up, and the way to the next round.
#include "game/battle/game_controller.h"

#include "game/battle/battle_manager.h"
#include "game/battle/battle_trace.h"
#include "game/battle/enemy_loader.h"
#include "game/battle/global_player_data.h"
#include "game/battle/timer.h"
#include "game/battle/win_lose_popup.h"
#include "game/combat/enemy/enemy_ai.h"
#include "game/combat/level/player_spawn_point.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/player_combat.h"
#include "game/services/social_manager.h"
#include "game/services/vantro_ads_manager.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace Wux {

namespace {

// Reads the score at the moment of the call, so it has to run after BattleManager has recorded a
// result and before BattleManager::onBattleEnd puts the score back to 0:0.
void traceNow(BattleEvent event) {
  const BattleManager& bm = BattleManager::shared();
  traceBattle(event, bm.round, bm.playerWon(), bm.enemyWon());
}

// Puts the filled sprite on the first `won` stars: 2 fills s1 and s2 and leaves s3 as the scene
// has it. Counts outside 1 to 3 change nothing. No star is emptied again, which holds because each
// round starts from a fresh scene.
void fillStars(int won, qv::Image* s1, qv::Image* s2, qv::Image* s3) {
  qv::Image* stars[] = {s1, s2, s3};
  if (won < 1 || won > 3) return;
  for (int i = 0; i < won; ++i)
    if (stars[i]) stars[i]->setSprite(GameController::kStarFill);
}

}  // namespace

// invoke() and cancelInvoke() find the methods by these strings, so a renamed method needs the
// same name here and at each call that schedules it.
GameController::GameController() {
  bindMethod("showStartAnimation", [this] { showStartAnimation(); });
  bindMethod("startFight", [this] { startFight(); });
  bindMethod("resetSlowMotionEffect", [this] { resetSlowMotionEffect(); });
  bindMethod("showAdsNLoadNextRound", [this] { showAdsNLoadNextRound(); });
  bindMethod("resetBattle", [this] { resetBattle(); });
  bindMethod("showButtonAfterAdClose", [this] { showButtonAfterAdClose(); });
  bindMethod("resumeGameNLoadNextRound", [this] { resumeGameNLoadNextRound(); });
  bindMethod("ReMatch", [this] { ReMatch(); });
}

// Start ------------------------------------------------------------------------------------

bool GameController::startedOnItsOwn() {
  return GlobalPlayerData::Player1Prefab.get().empty() && GlobalPlayerData::EnemyPrefab.get().empty();
}

void GameController::awake() {
  // When a pair was chosen beforehand, isTraining keeps the value it already has.
  if (startedOnItsOwn()) GlobalPlayerData::isTraining = qv::Settings::global().get(kTrainingSetting, "false") == "true";
}

void GameController::start() {
  if (TImer* t = timer.get()) t->resetNStopTimer();
  if (WinLosePopUp* p = popUp.get()) p->Hide();
  // Leaves before the timer listener and the countdown are set up, so without both fighters
  // startFight is never scheduled.
  if (!takeFighters()) return;

  BattleManager& bm = BattleManager::shared();
  bm.setupEnemy(*enemy);
  setUpFighters();
  // The opponent holds still through the countdown; startFight turns its AI on.
  enemy->enableAI = false;

  if (TImer* t = timer.get()) {
    t->resetNStopTimer();
    t->onTimesUp.add([this](qv::GameObject* o) { onTimeUp(o); }, this);
  }

  GameStateManager& gsm = GameStateManager::instance();
  audioPlayer = gameObject().getComponent<qv::AudioSource>();
  PlayOrStopBGSound(gsm.music == 1);

  showStartLabel("Round " + std::to_string(bm.round));
  traceNow(BattleEvent::Countdown);
  invoke("showStartAnimation", 0);
  invoke("startFight", kCountdownSeconds);
  VantroAdsManager::shared().showBannerAd();
  updateStars();
  // Asked only in a battle's first round, and only once lostEnemies has an entry.
  if (!gsm.userInfo.lostEnemies.empty() && bm.round == 1) SocialManager::instance().showRateUs(*this);
}

// The listeners capture a bare `this`. Removing them by that same owner keeps a fighter or timer
// that outlives the controller from calling into it.
void GameController::onDestroy() {
  if (PlayerCombat* p = player.get()) p->onPlayerDied.removeAll(this);
  if (EnemyAI* e = enemy.get()) e->onEnemyDied.removeAll(this);
  if (TImer* t = timer.get()) t->onTimesUp.removeAll(this);
}

// Relies on the opponent having been made in EnemyLoader's awake hook, before this start. Both
// fighters are checked before returning, so each missing one gets its own log line, and the death
// listeners are added only when both exist.
bool GameController::takeFighters() {
  qv::GameObject* playerObject = playerSelector ? playerSelector->player.get() : nullptr;
  qv::GameObject* enemyObject = enemySelector ? enemySelector->Enemy.get() : nullptr;
  player = playerObject ? playerObject->getComponent<PlayerCombat>() : nullptr;
  enemy = enemyObject ? enemyObject->getComponent<EnemyAI>() : nullptr;
  // Without both fighters there is no round to run; the scene stays in its countdown look.
  if (!player) qv::logError("No PlayerCombat component found on the player of " + gameObject().name());
  if (!enemy) qv::logError("No EnemyAI component found on the opponent of " + gameObject().name());
  if (!player || !enemy) return false;
  player->onPlayerDied.add([this](qv::GameObject* o) { onPlayerDead(o); }, this);
  enemy->onEnemyDied.add([this](qv::GameObject* o) { onEnemyDead(o); }, this);
  return true;
}

// Runs after setupEnemy so that in testing mode kTestingHp replaces the hit points chosen there.
void GameController::setUpFighters() {
  if (!GameStateManager::instance().isTesting) return;
  if (HealthSystem* h = enemyHealth()) {
    h->CurrentHp = kTestingHp;
    h->MaxHp = kTestingHp;
  }
  if (HealthSystem* h = playerHealth()) {
    h->MaxHp = kTestingHp;
    h->CurrentHp = kTestingHp;
  }
}

// Null when the fighter is gone or carries no HealthSystem, so callers test the result.
HealthSystem* GameController::playerHealth() const {
  return player ? player->gameObject().getComponent<HealthSystem>() : nullptr;
}

HealthSystem* GameController::enemyHealth() const {
  return enemy ? enemy->gameObject().getComponent<HealthSystem>() : nullptr;
}

// `play` is only a request: the music setting must be 1 as well. With play true and music 0 the
// source is stopped.
void GameController::PlayOrStopBGSound(bool play) {
  qv::AudioSource* music = audioPlayer.get();
  if (!music) return;
  if (play && GameStateManager::instance().music == 1)
    music->play();
  else
    music->stop();
}

void GameController::showStartLabel(const std::string& text) {
  if (qv::Text* label = lblStart.get()) {
    label->text = text;
    label->gameObject().setActive(true);
  }
}

void GameController::hideStartLabel() {
  if (qv::Text* label = lblStart.get()) label->gameObject().setActive(false);
}

void GameController::setControls(bool on) {
  if (qv::Canvas* layer = uiLayer.get()) layer->setEnabled(on);
}

void GameController::updateStars() {
  const BattleManager& bm = BattleManager::shared();
  fillStars(bm.playerWon(), pStar1.get(), pStar2.get(), pStar3.get());
  fillStars(bm.enemyWon(), eStar1.get(), eStar2.get(), eStar3.get());
}

// Fight ------------------------------------------------------------------------------------

void GameController::showStartAnimation() {}

void GameController::startFight() {
  // A round closed during the countdown must stay closed, and the opponent may be gone by the time
  // this runs.
  if (roundOver_ || !enemy) return;
  setControls(true);
  hideStartLabel();
  TImer* t = timer.get();
  if (GlobalPlayerData::isTraining) {
    if (HealthSystem* h = playerHealth()) h->invulnerable = true;
    if (HealthSystem* h = enemyHealth()) h->invulnerable = true;
    if (t && t->lblTimer) t->lblTimer->gameObject().setActive(false);
  }
  if (t) t->startTimer();
  enemy->enableAI = true;
  traceNow(BattleEvent::Fight);
}

// End of a round ---------------------------------------------------------------------------

bool GameController::endRound() {
  // The gate for onPlayerDead, onEnemyDead and onTimeUp: the first caller gets true and records
  // its result, later ones get false and must leave without touching the score. The flag is never
  // cleared, because the next round brings a new controller.
  if (roundOver_) return false;
  roundOver_ = true;
  return true;
}

void GameController::onPlayerDead(qv::GameObject* object) {
  // Both fighters may fall in one exchange: the first death decides the round.
  if (!endRound()) return;
  BattleManager::shared().onPlayerDead();
  OnCharacterDead(object);
}

void GameController::onEnemyDead(qv::GameObject* object) {
  if (!endRound()) return;
  BattleManager::shared().onEnemyDead();
  OnCharacterDead(object);
}

void GameController::OnCharacterDead(qv::GameObject* /*object*/) {
  engine().time().setTimeScale(kSlowMotionScale);
  // A death during the countdown must not start the fight afterwards.
  cancelInvoke("startFight");
  invoke("resetSlowMotionEffect", kSlowMotionSeconds);
  if (TImer* t = timer.get()) t->stopTimerOnly();
  setControls(false);
  traceNow(BattleEvent::SlowMo);
}

// A tie adds no point, so a battle at 1:1 stays open and resetSlowMotionEffect schedules another
// round; with ties a battle can go past round 3. There is no slow motion to wait for, so that
// method is called directly.
void GameController::onTimeUp(qv::GameObject* /*object*/) {
  if (!endRound()) return;
  if (EnemyAI* e = enemy.get()) e->enableAI = false;
  setControls(false);
  showStartLabel("Times UP!");
  BattleManager::shared().onBattleTied();
  traceNow(BattleEvent::TimeUp);
  resetSlowMotionEffect();
}

void GameController::resetSlowMotionEffect() {
  // Restored first so that the delays scheduled below run at normal speed.
  engine().time().setTimeScale(1.0);
  BattleManager& bm = BattleManager::shared();
  // With two wins needed, 1:0 or 1:1 leads to another round, while 2:0 or 2:1 goes on to settle
  // the battle.
  if (!bm.isBattleEnd()) {
    traceNow(BattleEvent::RoundEnd);
    invoke("showAdsNLoadNextRound", kBetweenRoundsSeconds);
    return;
  }
  // Settling comes first so that the reward or injury is saved before onBattleEnd clears the score
  // and shows the popup.
  settleBattle(bm.battleResult);
  onBattleEnd();
}

// Next round -------------------------------------------------------------------------------

void GameController::showAdsNLoadNextRound() {
  // BattleManager outlives the scene, so the next start() reads the raised number for its label.
  BattleManager::shared().incrementRound();
  updateStars();
  // Exactly one path loads the next round: the ad's close callback when an ad shows, the invoke
  // otherwise.
  if (!showAds([this] { resetBattle(); })) invoke("resetBattle", 0);
}

void GameController::resetBattle() { engine().loadScene(kBattleScene); }

void GameController::resumeGameNLoadNextRound() { resetBattle(); }

bool GameController::showAds(std::function<void()> onAdClose) {
  // The ad closes later, possibly after this scene is gone: reach this controller by handle.
  qv::Handle<GameController> self(*this);
  // The handle is tested before onAdClose runs, which is why callers may pass lambdas that capture
  // `this`. On false the callback is not relied on, and the caller must carry on by itself.
  return VantroAdsManager::shared().showAd([self, onAdClose = std::move(onAdClose)] {
    if (self && onAdClose) onAdClose();
  });
}

}  // namespace Wux
