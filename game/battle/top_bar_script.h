// The top bar of the battle HUD: the container of the two fighters' health and stamina sliders,
// and a label that shows a slider's value.
#pragma once

#include <string>

#include "platform/engine.h"

namespace qv {
class Slider;
class Text;
}  // namespace qv

namespace Wux {

/// Holds the four sliders; their values are driven by the health bars, not by this component.
class TopBarScript : public qv::Component {
 public:
  static constexpr const char* kWarning = "The enemy character must have a ICharacter Interface";

  qv::Handle<qv::Slider> playerHealthSlider;
  qv::Handle<qv::Slider> playerStaminaSlider;
  qv::Handle<qv::Slider> EnemyHealthSlider;
  qv::Handle<qv::Slider> EnemyStaminaSlider;

  /// Changes nothing: the fighters carry no power or stamina of their own.
  void setPlayerNEnemyPowerStamina() {}

  std::string typeName() const override { return "TopBarScript"; }

 protected:
  void start() override;
};

/// Writes its slider's value into its label, at the start and every frame.
class SliderScript : public qv::Component {
 public:
  qv::Handle<qv::Text> lbl;
  qv::Handle<qv::Slider> progressBar;

  /// The shortest decimal text of a float ("0.5", "3", "0.1").
  static std::string valueText(float value);

  std::string typeName() const override { return "SliderScript"; }

 protected:
  void start() override { writeValue(); }
  void update() override { writeValue(); }

 private:
  void writeValue();
};

}  // namespace Wux
