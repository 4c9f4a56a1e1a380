// A standalone screen of fighter portraits: choose one with a click or left and right, then
// continue to the fight.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

class UICharSelectionPortrait;

class CharSelection : public qv::Component {
 public:
  /// The portraits in screen order; the screen's own children when empty at start.
  std::vector<qv::Handle<UICharSelectionPortrait>> portraits;
  /// Hidden while the screen is enabled, until a portrait is chosen.
  qv::Handle<qv::GameObject> ContinueButton;
  std::string ContinueButtonSFXOnClick;
  /// The scene loaded on continue.
  std::string loadLevelOnExit = "Game";
  /// Hears every choice: the fighter's template and its HUD sprite. The scene writes them into
  /// the fighter loading's global choice.
  std::function<void(const std::string& prefab, const std::string& hudPortrait)> onFighterChosen;

  CharSelection();

  /// Clears every portrait, selects this one, plays its sound, reports the choice and shows
  /// the continue button.
  void SelectPortrait(UICharSelectionPortrait& portrait);
  /// Plays the continue sound, fades out and loads loadLevelOnExit 0.5 s later.
  void OnContinue();
  /// The chosen portrait, or none.
  UICharSelectionPortrait* selected() const;

  std::string typeName() const override { return "CharSelection"; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

 private:
  void onMove(qv::Vec2 dir);
  void step(int by);
  std::uint64_t listener_ = 0;
  /// The stick went back to the middle since the last move.
  bool released_ = true;
};
