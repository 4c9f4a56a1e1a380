// A health bar of the fight's HUD: the player's, shown throughout, or the opponent's, shown
// from its first health change with its name, and hidden 2 s after its health reaches 0.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine.h"

namespace qv {
class Slider;
class Text;
}  // namespace qv

class HealthBar : public qv::Component {
 public:
  /// The opponent's name; left alone by a player bar.
  qv::Handle<qv::Text> nameField;
  /// Shows the health fraction; keep it off this component's object, which must stay active to
  /// hear the health events.
  qv::Handle<qv::Slider> HpSlider;
  /// True: takes the events of the object tagged "Player"; false: those of objects tagged "Enemy".
  bool isPlayer = false;

  HealthBar();

  /// The health-change listener: the unit's health fraction and its object.
  void UpdateHealth(float percentage, qv::GameObject* unit);
  /// Hides the slider and clears the name (run by name "HideOnDestroy").
  void HideOnDestroy();

  std::string typeName() const override { return "HealthBar"; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void start() override;

 private:
  void showSlider(bool shown);
  std::uint64_t listener_ = 0;
};
