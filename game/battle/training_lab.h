// The training lab: tools over a training battle. Overlays of each unit's hit volume for the
// frames its attack checks for hits and of the units' colliders, each hit's damage rising from
// the victim, a frame meter of the last attacks of both sides with the frame advantage, the
// player's last inputs with their frame counts, options for the opponent as a dummy, and a key
// that puts both fighters back where they started. Off by default; whether it is open is kept in
// the store. Outside training it switches itself off for good: nothing of it ever shows.
//
// Keys: L opens and closes it, R puts the fighters back. With --trace, every finished attack is a
// line {"frame":N,"kind":"lab","event":"attack","side":S,"windup":W,"active":A,"recovery":R}
// (with "advantage" after a hit or a block).
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "game/battle/frame_meter.h"
#include "game/combat/units/unit_types.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/ui.h"

class TrainingLab : public qv::Component {
 public:
  /// The store key of the lab's switch (1 open, 0 closed).
  static constexpr const char* kOpenKey = "lab.open";
  /// The setting that opens it for a run whatever the store says ("true").
  static constexpr const char* kOpenSetting = "lab.open";

  enum class Dummy { Ai, StandStill, BlockAll, BlockRandom, Repeat, Count };
  /// "AI", "STAND STILL", "BLOCK ALL", "BLOCK AT RANDOM", "REPEAT".
  static const char* dummyName(Dummy d);

  bool open() const { return open_; }
  void setOpen(bool open);
  Dummy dummy() const { return dummy_; }
  void setDummy(Dummy d);
  /// Starts or ends recording the player's attacks for the Repeat dummy.
  void toggleRecording();
  /// Both fighters back to where they stood when the round began, at rest.
  void resetPositions();

  bool showHitVolumes = true, showColliders = true, showDamage = true, showMeter = true, showInputs = true;

  /// The meters of both sides (0 the player, 1 the opponent), for tests and the trace.
  const FrameMeterSide& meter(int side) const { return meters_[static_cast<size_t>(side)]; }

  std::string typeName() const override { return "TrainingLab"; }

 protected:
  void start() override;
  void update() override;
  void lateUpdate() override;
  void onDestroy() override;

 private:
  struct Fighter {
    qv::Handle<qv::GameObject> object;
    qv::Vec3 spawn;
    qv::Quat spawnRotation;
    bool checked = false;  // its attack checked for hits this frame
  };
  struct Box {
    qv::Vec3 centre, half;
    int framesLeft;
    bool hitVolume;
  };
  struct Number {
    qv::Handle<qv::GameObject> label;
    qv::Vec3 at;
    double born;
  };
  struct InputEntry {
    std::string token;
    int frames;
  };
  struct RecordedPress {
    int frame;
    INPUTACTION action;
  };

  void wire();
  void findFighters();
  void runDummy();
  void trackInputs();
  void refreshPanel();
  void drawOverlays();
  void drawMeter();
  void drawInputs();
  qv::GameObject* pooled(std::vector<qv::Handle<qv::GameObject>>& pool, size_t i, qv::Transform& parent);
  qv::Rect screenRect(qv::Vec3 centre, qv::Vec3 half) const;

  bool active_ = false;  // training: the lab may run at all
  bool open_ = false;
  Dummy dummy_ = Dummy::Ai;
  std::array<Fighter, 2> fighters_;
  std::array<FrameMeterSide, 2> meters_;
  std::array<bool, 2> traced_{};
  std::vector<Box> boxes_;
  std::vector<Number> numbers_;
  std::deque<InputEntry> inputs_;
  std::string frameToken_;
  std::vector<INPUTACTION> pressedThisFrame_;
  qv::Vec2 dirThisFrame_;
  bool recording_ = false;
  int recordStart_ = 0;
  std::vector<RecordedPress> recorded_;
  int repeatFrame_ = 0;
  std::uint64_t probeId_ = 0, combatId_ = 0, moveId_ = 0, actionId_ = 0;
  qv::Handle<qv::GameObject> panel_, overlays_, meterStrip_, inputStrip_;
  std::vector<qv::Handle<qv::GameObject>> boxPool_, cellPool_, inputPool_;
  std::array<qv::Handle<qv::Text>, 2> meterLabels_;
  qv::Handle<qv::Button> labButton_;
};
