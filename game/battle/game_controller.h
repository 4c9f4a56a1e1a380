// One round of a battle in the battle scene: takes the two fighters the scene has just made,
// sets the opponent up, shows the round number and starts the fight three seconds later; ends
// the round on a death (after a slow motion) or a time-up (a tie), and then loads the next round
// after an optional interstitial, or ends the battle: reward or injury, the win or lose sound,
// the result popup and, two seconds later, its buttons and the unlock of the next opponent.
//
// Everything that outlives the round lives in BattleManager, GameStateManager and
// GlobalPlayerData: each round is a fresh load of the scene and of this component.
//
// The round flow is in game_controller.cpp, the end of the battle in game_controller_end.cpp.
#pragma once

#include <functional>
#include <string>

#include "game/state/game_state_manager.h"
#include "platform/engine.h"

namespace qv {
class AudioSource;
class Canvas;
class Image;
class Text;
}  // namespace qv

class EnemyAI;
class HealthBar;
class HealthSystem;
class LevelInit;
class PlayerCombat;
class PlayerSpawnPoint;

namespace Wux {

class EnemyLoader;
class TImer;
class WinLosePopUp;

class GameController : public qv::Component {
 public:
  static constexpr const char* kBattleScene = "Game";
  static constexpr const char* kStarFill = "star-fill";
  /// Seconds from the scene's start to the fight.
  static constexpr double kCountdownSeconds = 3.0;
  /// Time scale and game seconds of the slow motion after a death.
  static constexpr double kSlowMotionScale = 0.1;
  static constexpr double kSlowMotionSeconds = 1.2;
  /// Seconds from the end of a round to the next one (or its interstitial).
  static constexpr double kBetweenRoundsSeconds = 3.0;
  /// Seconds from the result popup to its buttons (or the interstitial before them).
  static constexpr double kButtonsDelaySeconds = 2.0;
  /// Hit points of both fighters in testing mode.
  static constexpr int kTestingHp = 5;
  /// Whether a battle scene started on its own is training ("true" / "false").
  static constexpr const char* kTrainingSetting = "game.training";

  // Scene references ---------------------------------------------------------------------
  qv::Handle<PlayerSpawnPoint> playerSelector;
  qv::Handle<EnemyLoader> enemySelector;
  qv::Handle<WinLosePopUp> popUp;
  qv::Handle<TImer> timer;
  /// The on-screen controls; enabled only while a round is fought.
  qv::Handle<qv::Canvas> uiLayer;
  /// "Round " + number during the countdown, "Times UP!" after a time-up.
  qv::Handle<qv::Text> lblStart;
  /// Kept for the scene; not used here.
  qv::Handle<HealthBar> playerBar;
  qv::Handle<HealthBar> enemyBar;
  qv::Handle<LevelInit> levelInitializer;
  qv::Handle<qv::GameObject> gameResumeAlert;
  /// The rounds won, as stars.
  qv::Handle<qv::Image> pStar1, pStar2, pStar3;
  qv::Handle<qv::Image> eStar1, eStar2, eStar3;
  /// The fighters' combat components, taken when the scene starts.
  qv::Handle<EnemyAI> enemy;
  qv::Handle<PlayerCombat> player;
  /// This object's audio source: the background music.
  qv::Handle<qv::AudioSource> audioPlayer;
  qv::Handle<qv::GameObject> playerOrEnemy;

  GameController();

  // Round flow ---------------------------------------------------------------------------
  /// Listeners of the fighters' deaths and of the round timer.
  void onPlayerDead(qv::GameObject* object);
  void onEnemyDead(qv::GameObject* object);
  void onTimeUp(qv::GameObject* object);
  /// Nothing yet: the place of a countdown animation.
  void showStartAnimation();
  /// The end of the countdown: controls on, the clock running, the opponent's AI on.
  void startFight();
  /// A death: the score is recorded by the caller; this slows the game for the finish.
  void OnCharacterDead(qv::GameObject* object);
  /// Normal time again, then the next round or the end of the battle.
  void resetSlowMotionEffect();
  /// Round + 1, the stars, an optional interstitial, then the next round.
  void showAdsNLoadNextRound();
  /// Loads the next round.
  void resetBattle();
  void resumeGameNLoadNextRound();
  void PlayOrStopBGSound(bool play);
  void updateStars();
  /// Shows the free interstitial; true when it shows, and `onAdClose` then runs once when it
  /// closes (not at all if this controller is gone by then).
  bool showAds(std::function<void()> onAdClose);

  // End of the battle --------------------------------------------------------------------
  void onBattleEnd();
  /// The popup's buttons and the unlock of the next opponent, after an optional interstitial.
  void showButtonAfterAdClose();
  /// A new battle against the same opponent from round 1.
  void ReMatch();

  /// No pair was chosen on the main screen in this run (both templates of GlobalPlayerData
  /// are unset): the scene was started on its own, and its fighters come from the scene.
  static bool startedOnItsOwn();

  /// The round has ended (by a death or the clock); later deaths and time-ups are ignored.
  bool roundOver() const { return roundOver_; }

  std::string typeName() const override { return "GameController"; }

 protected:
  /// A scene started on its own takes its training flag from the build setting.
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  /// The score and round of the battle that just ended, for the trace of its last steps.
  struct FinalScore {
    int round = 0;
    int player = 0;
    int opponent = 0;
  };

  bool takeFighters();
  void setUpFighters();
  void showStartLabel(const std::string& text);
  void hideStartLabel();
  void setControls(bool on);
  /// Closes the round once; false when it was closed already.
  bool endRound();
  /// Pays the reward of a won battle or injures the fighter of a lost one, then the sound.
  void settleBattle(BattleResult result);
  void playResultSound(BattleResult result);
  void showButtonsNUnlock();
  HealthSystem* playerHealth() const;
  HealthSystem* enemyHealth() const;
  static int enemyIdOrOne();

  bool roundOver_ = false;
  bool battleSettled_ = false;
  FinalScore final_;
};

}  // namespace Wux
