/*
 * Drives a level from the destroy events of its enemies. Each event prunes the current wave's
 * list; when that empties, currentWave moves on and either the cleared area becomes a trigger or
 * the level ends. The next wave's enemies stay inactive until that trigger calls StartNewWave,
 * which relies on currentWave having been advanced already. The ending runs as a routine, so its
 * waits do not block the frame.
 */
#include "game/combat/level/enemy_wave_system.h"

#include "game/combat/camera/camera_follow.h"
#include "game/combat/enemy/enemy_actions.h"
#include "game/combat/level/area_collider_trigger.h"
#include "game/combat/level/level_trace.h"
#include "game/combat/level/ui_fader.h"
#include "game/combat/level/ui_manager.h"
#include "game/combat/units/cam_slow_motion_delay.h"
#include "game/combat/units/hand_pointer.h"
#include "game/combat/units/player_combat.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace {
constexpr const char* kLevelCompleteScreen = "LevelComplete";
}

EnemyWaveSystem::EnemyWaveSystem() { bindMethod("SetEnemyTactics", [this] { SetEnemyTactics(); }); }

void EnemyWaveSystem::awake() {
  // Enemies are switched off in awake, before start activates the first wave; the other order
  // would hide that wave again.
  if (enabled()) DisableAllEnemies();
}

void EnemyWaveSystem::onEnable() {
  listener_ = EnemyActions::OnUnitDestroy.add([this](qv::GameObject* unit) { onUnitDestroy(unit); });
}

void EnemyWaveSystem::onDisable() { EnemyActions::OnUnitDestroy.remove(listener_); }

// The handle is empty when the player went first, for example at the end of the level, and then
// there is nothing to unhook.
void EnemyWaveSystem::onDestroy() {
  if (PlayerCombat* combat = player_.get()) combat->onPlayerDied.removeAll(this);
}

void EnemyWaveSystem::onPlayerDied() {
  // The trace counts waves from 1. Of three waves, index 1 is reported as 2, and index 3, after
  // the last clear, stays at 3.
  const int waves = static_cast<int>(EnemyWaves.size());
  traceLevel(LevelEvent::PlayerDied, levelNumber, currentWave < waves ? currentWave + 1 : waves);
}

void EnemyWaveSystem::start() {
  if (qv::GameObject* player = engine().findWithTag("Player"))
    if (auto* combat = player->getComponent<PlayerCombat>()) {
      // Passing this as the owner is what lets onDestroy remove the listener with removeAll.
      combat->onPlayerDied.add([this](qv::GameObject*) { onPlayerDied(); }, this);
      player_ = combat;
    }
  currentWave = 0;
  // The areas come first: this call activates the hand pointer, and StartNewWave then clears
  // HandActive for the opening wave.
  UpdateAreaColliders();
  StartNewWave();
}

void EnemyWaveSystem::DisableAllEnemies() {
  for (EnemyWave& wave : EnemyWaves) {
    // Null matches the lost entries alone, which is why the next loop can use each handle without
    // a check.
    wave.RemoveEnemyFromWave(nullptr);
    for (const auto& enemy : wave.EnemyList) enemy->setActive(false);
  }
}

void EnemyWaveSystem::StartNewWave() {
  if (auto* hand = engine().findObjectOfType<HandPointer>()) hand->HandActive = false;
  // Once all waves are cleared the index equals their number, so a late call turns off the hand
  // and does nothing more.
  if (!validWave(currentWave)) return;
  for (const auto& enemy : EnemyWaves[static_cast<size_t>(currentWave)].EnemyList)
    if (qv::GameObject* g = enemy.get()) g->setActive(true);
  invoke("SetEnemyTactics", 0.1);
  traceLevel(LevelEvent::WaveStart, levelNumber, currentWave + 1);
}

// Works on two neighbouring areas. After the first clear currentWave is 1: area 0 becomes the
// trigger and area 1 the camera limit. At index 0 there is no previous area to open.
void EnemyWaveSystem::UpdateAreaColliders() {
  if (currentWave >= 1 && validWave(currentWave - 1)) {
    if (qv::BoxCollider* previous = EnemyWaves[static_cast<size_t>(currentWave - 1)].AreaCollider.get()) {
      previous->setEnabled(true);
      previous->isTrigger = true;
      qv::GameObject& area = previous->gameObject();
      // An existing trigger is reused, so a repeated call does not add a second one that would
      // start the wave twice.
      auto* trigger = area.getComponent<AreaColliderTrigger>();
      if (!trigger) trigger = &area.addComponent<AreaColliderTrigger>();
      trigger->EnemyWaveSystem = this;
    }
  }
  qv::BoxCollider* current = validWave(currentWave) ? EnemyWaves[static_cast<size_t>(currentWave)].AreaCollider.get() : nullptr;
  if (current) current->gameObject().setActive(true);
  // A wave without an area passes null, which replaces the previous wave's limit instead of
  // leaving it in force.
  if (auto* follow = engine().findObjectOfType<CameraFollow>()) follow->CurrentAreaCollider = current;
  if (auto* hand = engine().findObjectOfType<HandPointer>()) hand->ActivateHandPointer();
}

void EnemyWaveSystem::onUnitDestroy(qv::GameObject* unit) {
  if (!validWave(currentWave)) return;
  EnemyWave& wave = EnemyWaves[static_cast<size_t>(currentWave)];
  // Comparing sizes shows whether the list lost anything. Lost handles dropped in the same pass
  // count too, so they can complete the wave.
  const size_t before = wave.EnemyList.size();
  wave.RemoveEnemyFromWave(unit);
  // A unit of another wave, or of none, changes nothing.
  if (wave.EnemyList.size() == before || !wave.waveComplete()) return;
  traceLevel(LevelEvent::WaveClear, levelNumber, currentWave + 1);
  // The index moves before UpdateAreaColliders runs, because that method treats currentWave - 1 as
  // the cleared area.
  ++currentWave;
  if (allWavesCompleted())
    LevelComplete();
  else
    UpdateAreaColliders();
}

// Asks every list rather than the index, so the level cannot end while a wave still has entries.
// No waves at all counts as completed.
bool EnemyWaveSystem::allWavesCompleted() const {
  for (const EnemyWave& wave : EnemyWaves)
    if (!wave.waveComplete()) return false;
  return true;
}

void EnemyWaveSystem::SetEnemyTactics() { EnemyManager::SetEnemyTactics(); }

void EnemyWaveSystem::LevelComplete() {
  // The flag is never cleared here, so the event is raised and the routine started at most once
  // per component.
  if (complete_) return;
  complete_ = true;
  traceLevel(LevelEvent::LevelComplete, levelNumber, static_cast<int>(EnemyWaves.size()));
  onLevelComplete.raise(levelNumber);
  startRoutine(LevelCompleteRoutine(), "LevelComplete");
}

// With slow motion at its default 1.5 s, the waits add up to 1.5 + 1 + 2 = 4.5 s before the
// players are removed. Without slow motion it is 3 s, and without a UIManager the 2 s for the fade
// are skipped.
qv::Routine EnemyWaveSystem::LevelCompleteRoutine() {
  if (activateSlowMotionOnLastHit) {
    qv::Camera* camera = qv::Camera::main(engine());
    if (auto* slow = camera ? camera->gameObject().getComponent<CamSlowMotionDelay>() : nullptr) {
      slow->StartSlowMotionDelay(effectDuration);
      co_await qv::waitSeconds(effectDuration);
    }
  }
  co_await qv::waitSeconds(1.0);
  if (auto* ui = engine().findObjectOfType<UIManager>()) {
    if (UIFader* fader = ui->UI_fader.get()) {
      fader->gameObject().setActive(true);
      fader->Fade(UIFader::FADE::FadeOut, 2.0f, 0);
    }
    co_await qv::waitSeconds(2.0);
  }
  for (qv::GameObject* player : engine().findObjectsWithTag("Player")) engine().destroy(*player);
  if (loadNewLevel) {
    if (!levelName.empty()) engine().loadScene(levelName);
  } else if (auto* ui = engine().findObjectOfType<UIManager>()) {
    ui->ShowMenu(kLevelCompleteScreen, true);
  }
}
