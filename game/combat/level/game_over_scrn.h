// The game-over screen: its text pulses through a colour gradient, and punch, kick, a press or
// Return restarts the scene behind a fade.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/units/unit_types.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/ui.h"

class UIFader;

/// Colours at positions 0..1, blended linearly between neighbours.
struct ColorGradient {
  struct Key {
    float time = 0;
    qv::Color color;
  };
  /// In ascending time; none evaluates to white.
  std::vector<Key> keys;

  qv::Color evaluate(float t) const;
};

class GameOverScrn : public qv::Component, public qv::PointerDownHandler {
 public:
  qv::Handle<qv::Text> text;
  ColorGradient ColorTransition;
  float speed = 3.5f;
  qv::Handle<UIFader> fader;
  /// A restart is under way: further requests are ignored until it completes.
  bool restartInProgress = false;

  GameOverScrn();

  /// Fades out and reloads the active scene a second later; once until that happens.
  void RestartLevel();
  /// Reloads the active scene by name (run by name "RestartScene").
  void RestartScene();

  void onPointerDown(qv::PointerEvent& e) override;
  std::string typeName() const override { return "GameOverScrn"; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  void onCombatInput(INPUTACTION action);
  std::uint64_t listener_ = 0;
};

/// x folded back and forth between 0 and length.
float pingPong(float x, float length);
