/*
 * Several inputs lead to one delayed restart, while update animates the text colour. Punch, kick,
 * a press and Return all call RestartLevel, whose flag lets the first through and drops the rest.
 * The reload itself runs later through the bound name RestartScene. The colour comes from folding
 * game time into 0..1 and looking that up in the gradient.
 */
#include "game/combat/level/game_over_scrn.h"

#include <cmath>

#include "game/combat/audio/global_audio_player.h"
#include "game/combat/level/ui_fader.h"
#include "game/combat/units/button_flicker.h"
#include "game/combat/units/input_manager.h"
#include "platform/input.h"

namespace {
constexpr double kRestartDelay = 1.0;
}

// Finds the first key at or after t and blends from the one before it. With keys at 0.2 and 0.6, t
// = 0.3 gives f = 0.1 / 0.4 = 0.25. Outside the keys the nearest end colour holds.
qv::Color ColorGradient::evaluate(float t) const {
  if (keys.empty()) return qv::Color::white();
  if (t <= keys.front().time) return keys.front().color;
  for (size_t i = 1; i < keys.size(); ++i) {
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    if (t > b.time) continue;
    const float span = b.time - a.time;
    const float f = span > 0 ? (t - a.time) / span : 1;
    return {qv::lerp(a.color.r, b.color.r, f), qv::lerp(a.color.g, b.color.g, f), qv::lerp(a.color.b, b.color.b, f),
            qv::lerp(a.color.a, b.color.a, f)};
  }
  return keys.back().color;
}

float pingPong(float x, float length) {
  // A length of zero would make the fmod divisor zero.
  if (length <= 0) return 0;
  const float m = std::fmod(std::fabs(x), 2 * length);
  // For length 1, x = 1.25 folds back to 0.75 and x = 2.25 starts again at 0.25.
  return m <= length ? m : 2 * length - m;
}

GameOverScrn::GameOverScrn() { bindMethod("RestartScene", [this] { RestartScene(); }); }

void GameOverScrn::onEnable() {
  listener_ = InputManager::onCombatInputEvent.add([this](INPUTACTION action) { onCombatInput(action); });
}

void GameOverScrn::onDisable() { InputManager::onCombatInputEvent.remove(listener_); }

void GameOverScrn::onCombatInput(INPUTACTION action) {
  if (action == INPUTACTION::PUNCH || action == INPUTACTION::KICK) RestartLevel();
}

void GameOverScrn::onPointerDown(qv::PointerEvent&) { RestartLevel(); }

void GameOverScrn::update() {
  qv::Text* label = text.get();
  if (label && label->gameObject().activeInHierarchy()) {
    // At the default speed of 3.5 a full cycle there and back takes 2 / 3.5, about 0.57 s.
    const float t = pingPong(static_cast<float>(engine().time().time()) * speed, 1);
    label->color = ColorTransition.evaluate(t);
  }
  if (qv::Input::of(engine()).keyDown(qv::Key::Return)) RestartLevel();
}

void GameOverScrn::RestartLevel() {
  if (restartInProgress) return;
  restartInProgress = true;
  GlobalAudioPlayer::PlaySFX("ButtonStart");
  if (auto* flicker = gameObject().getComponentInChildren<ButtonFlicker>()) flicker->StartButtonFlicker();
  if (UIFader* f = fader.get()) f->Fade(UIFader::FADE::FadeOut, 0.5f, 0.5f);
  invoke("RestartScene", kRestartDelay);
}

void GameOverScrn::RestartScene() {
  // Reopened before the load, so the flag does not block a later request.
  restartInProgress = false;
  engine().loadScene(engine().activeScene());
}
