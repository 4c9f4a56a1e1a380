#include "game/combat/level/kill_box.h"

#include "game/combat/enemy/enemy_actions.h"
#include "game/combat/enemy/enemy_manager.h"
#include "game/combat/level/ui_fader.h"
#include "game/combat/level/ui_manager.h"
#include "platform/physics.h"

namespace {
constexpr float kRestartFade = 0.7f;
}

void KillBox::onTriggerEnter(qv::Collider& other) {
  qv::GameObject& caught = other.gameObject();
  const bool restart = (RestartOnPlayerKill && caught.compareTag("Player")) ||
                       (RestartOnEnemyKill && caught.compareTag("Enemy"));
  if (restart && !restarting_) {
    restarting_ = true;
    startRoutine(RestartRoutine(), "RestartRoutine");
  }
  // An enemy that goes without dying still leaves its wave, or the wave and the level
  // could never be cleared; and its place among the attackers goes to another.
  if (auto* enemy = caught.getComponent<EnemyActions>(); enemy && !enemy->isDead) {
    enemy->DestroyUnit();
    EnemyManager::RemoveEnemyFromList(caught);
  }
  engine().destroy(caught);
}

qv::Routine KillBox::RestartRoutine() {
  if (auto* ui = engine().findObjectOfType<UIManager>()) {
    if (UIFader* fader = ui->UI_fader.get()) {
      fader->gameObject().setActive(true);
      fader->Fade(UIFader::FADE::FadeOut, kRestartFade, 0);
    }
    co_await qv::waitSeconds(kRestartFade);
  }
  engine().loadScene(engine().activeScene());
}
