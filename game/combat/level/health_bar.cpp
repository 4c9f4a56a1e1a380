/*
 * Listens to one health event shared by all units and filters it by tag, so each bar reacts only
 * to its own side. An opponent bar has no fixed unit: whichever enemy's health changed last fills
 * it.
 */
#include "game/combat/level/health_bar.h"

#include "game/combat/enemy/enemy_actions.h"
#include "game/combat/units/health_system.h"
#include "platform/ui.h"

namespace {
constexpr double kHideDelay = 2.0;
}

HealthBar::HealthBar() { bindMethod("HideOnDestroy", [this] { HideOnDestroy(); }); }

void HealthBar::onEnable() {
  listener_ = HealthSystem::onHealthChange.add([this](float percentage, qv::GameObject* unit) {
    UpdateHealth(percentage, unit);
  });
}

void HealthBar::onDisable() { HealthSystem::onHealthChange.remove(listener_); }

void HealthBar::start() { showSlider(isPlayer); }

void HealthBar::UpdateHealth(float percentage, qv::GameObject* unit) {
  if (!unit) return;
  qv::Slider* slider = HpSlider.get();
  if (isPlayer) {
    if (unit->compareTag("Player") && slider) slider->setValue(percentage);
    return;
  }
  // Reached by opponent bars only, since player bars have returned above.
  if (!unit->compareTag("Enemy")) return;
  showSlider(true);
  if (slider) slider->setValue(percentage);
  if (qv::Text* name = nameField.get())
    if (auto* actions = unit->getComponent<EnemyActions>()) name->text = actions->enemyName;
  // Only a fraction of exactly 0 starts the hiding. The delay leaves the empty bar and the name
  // readable for a moment.
  if (percentage == 0) invoke("HideOnDestroy", kHideDelay);
}

void HealthBar::HideOnDestroy() {
  showSlider(false);
  if (qv::Text* name = nameField.get()) name->text.clear();
}

void HealthBar::showSlider(bool shown) {
  if (qv::Slider* slider = HpSlider.get()) slider->gameObject().setActive(shown);
}
