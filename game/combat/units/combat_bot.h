// A bot that plays the player's fighter by pressing the on-screen controls, from simple rules:
// walk up to the opponent, strike with punch and kick chains, block when it winds up, jump-kick
// now and then, finish a felled opponent on the ground, fetch what lies near, and in a level
// of waves walk on into the next area once the current one is cleared. Headless tests,
// soak runs and benchmarks play with it; `qovlan --bot` puts it on the player's fighter.
#pragma once

#include <string>

#include "game/combat/units/touch_controls_driver.h"
#include "platform/engine.h"

class CombatBot : public qv::Component {
 public:
  /// The pointer the bot presses with (apart from the mouse, fingers, scripts and the bridge).
  static constexpr int kBotPointer = 160;

  /// Strikes when the opponent is this close in x and within `depthTolerance` in z.
  float attackRange = 1.25f;
  float depthTolerance = 0.3f;
  /// The depth it strikes within when it cannot get closer (its blows reach about that far).
  float stuckDepthReach = 0.9f;
  /// Chance to block an attack the opponent starts within reach.
  float blockChance = 0.25f;
  /// Chance per second, at middle distance, to try a jump kick.
  float jumpKickRate = 0.35f;
  /// Frames between presses of a chain (the combo window is wider).
  int pressInterval = 9;
  /// Hit points below which a nearby health pickup is worth a detour.
  float lowHealth = 0.5f;
  /// Presses in one burst of attacks, and the frames of rest after it (a human breathes).
  int burstMin = 1, burstMax = 3;
  int restMin = 50, restMax = 150;

  std::string typeName() const override { return "CombatBot"; }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  struct Pump : qv::EngineSystem {
    CombatBot* bot = nullptr;
    void beginFrame(qv::Engine&) override { bot->think(); }
  };
  enum class Plan { Idle, Approach, Strike, Block, JumpKick, Fetch, Advance };

  void think();
  /// With no opponent left: walks on into the next area when the way is open.
  void walkOn();
  qv::GameObject* findOpponent() const;
  qv::GameObject* findPickup();
  void tap(TouchControlsDriver::Control control);
  void releaseTaps();
  bool facing(const qv::GameObject& target) const;

  TouchControlsDriver finger_{kBotPointer};
  Pump pump_;
  Plan plan_ = Plan::Idle;
  int planFrames_ = 0;       // frames left in a timed plan (block, jump kick)
  int sincePress_ = 0;
  int burstLeft_ = 0;
  int restFrames_ = 0;
  int pickupScan_ = 0;
  bool usePunches_ = true;
  bool wasWindingUp_ = false;
  bool tapped_[TouchControlsDriver::ControlCount] = {};
  qv::Handle<qv::GameObject> pickup_;
  /// Frames of approach without moving, after which it strikes from where it stands.
  static constexpr int kStuckFrames = 20;
  int stuckFrames_ = 0;
  qv::Vec3 lastPosition_;
};
