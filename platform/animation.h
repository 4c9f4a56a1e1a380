// Animation: clips of key poses with events and root motion, state-machine controllers with
// parameters and transitions, the Animator component that plays them on a bone hierarchy, the
// system that advances every animator at step 5 of the frame, and the shared fighter rig.
//
// An animator's frame (Animator::advance), in this order:
//   1. a pending play() or crossFade() is applied
//   2. transitions are checked: any-state ones first, then those of the current state, in
//      file order; the first that holds fires (one per check)
//   3. time advances in segments; a segment ends early where an exit-time transition becomes
//      due, so that a long frame runs through several short states exactly. Each segment
//      fires the events it passes (in order, once each, also across loop wrap-around), moves
//      the root, calls onStateUpdate, then checks transitions again
//   4. the pose is written to the bones
// A transition makes its destination the current state at once (exit, then enter callbacks);
// a cross-fade only blends the pose, from the pose shown when the transition started. Events
// fire only for the current state.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace qv {

class Animator;
class AnimationSystem;

/// A stable 32-bit hash of a text (FNV-1a): the same on every run and machine.
int animatorHash(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Clips

enum class Interpolation { Step, Linear, Smooth };

struct RotationKey {
  float time = 0;  // normalized, 0..1 over the clip
  Quat value;
};

struct VectorKey {
  float time = 0;  // normalized
  Vec3 value;
};

/// The keys of one bone. Rotations turn the bone from its bind rotation, positions are offsets
/// from its bind position and scales are factors of its bind scale, so one clip fits every
/// build of a rig. The bone "." is the animator's own object.
struct BoneTrack {
  std::string bone;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<RotationKey> rotations;
  std::vector<VectorKey> positions;
  std::vector<VectorKey> scales;
};

/// A method called by name on every component of the animator's object when playback passes
/// `time`, like a message. Played, an event that no component receives does nothing; the
/// animator reports such events once when it starts (see unreceivedEvents).
struct AnimationEvent {
  float time = 0;  // normalized
  std::string function;
  /// Empty, a std::string (a text argument) or a float (a number argument).
  Arg argument;

  /// The text argument, or "" for none.
  std::string text() const;
};

class AnimationClip {
 public:
  std::string name;
  float length = 1;  // seconds of one pass at speed 1
  bool loop = false;
  std::vector<BoneTrack> tracks;
  std::vector<AnimationEvent> events;  // sorted by time
  /// Displacement of the model over the clip; applied to the animator object's local position
  /// when root motion is on.
  std::vector<VectorKey> rootMotion;

  /// The track of a bone, or none.
  const BoneTrack* track(std::string_view bone) const;
  /// The normalized time of the first event calling `function`, if any.
  std::optional<float> eventTime(std::string_view function) const;
  /// The root displacement at a normalized time within one pass (clamped to 0..1).
  Vec3 rootMotionAt(float t) const;
  /// The root displacement between two unwrapped normalized times (whole passes add up when
  /// looping; a clip that does not loop moves only within its one pass).
  Vec3 rootMotionBetween(double from, double to, bool looping) const;
};

/// Samples a channel at a normalized time; false for a channel without keys. A looping
/// sample interpolates from the last key round to the first one.
bool sampleRotation(const BoneTrack& track, float t, bool looping, Quat& out);
bool samplePosition(const BoneTrack& track, float t, bool looping, Vec3& out);
bool sampleScale(const BoneTrack& track, float t, bool looping, Vec3& out);

// ---------------------------------------------------------------------------------------------
// Controllers

enum class AnimatorParameterType { Trigger, Bool, Float, Int };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

/// If / IfNot test a bool (held or fired) or a trigger; Triggered is true only while a trigger
/// press of the parameter waits (on a bool fired with setTrigger). The number modes compare a
/// float or an int with the threshold.
enum class ConditionMode { If, IfNot, Triggered, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = -1;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalized time of the source state (unwrapped: 2.0 = after two passes)
  float duration = 0;  // cross-fade seconds
  float offset = 0;    // normalized start time in the destination
  /// A transition to the state already playing restarts it only with this flag; without it
  /// the triggers it tested are spent and the state plays on, so that a trigger asking for
  /// the current state cannot linger and cut the next state short.
  bool canTransitionToSelf = false;
};

struct AnimatorState {
  std::string name;
  int fullPathHash = 0;   // animatorHash("Base Layer." + name)
  int shortNameHash = 0;  // animatorHash(name)
  std::shared_ptr<const AnimationClip> clip;  // none: an empty state counting one second
  float speed = 1;
  int speedParameter = -1;  // a float or int parameter multiplying speed, or -1
  bool loop = false;
  /// Any-state transitions do not leave a final state (death).
  bool final = false;
  std::vector<std::string> tags;

  float length() const { return clip ? clip->length : 1.0f; }
  bool hasTag(std::string_view tag) const;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  /// The index of a state or parameter, or -1.
  int findState(std::string_view name) const;
  int findParameter(std::string_view name) const;
  /// Indices into `transitions`, in order: those from any state, and those from one state.
  const std::vector<int>& anyStateTransitions() const { return any_; }
  const std::vector<int>& transitionsFrom(int state) const;
  /// Builds the lookup tables; loading calls it, code that fills the fields by hand must too.
  void finish();

 private:
  std::map<std::string, int, std::less<>> stateIndex_, parameterIndex_;
  std::vector<int> any_;
  std::vector<std::vector<int>> from_;
};

// ---------------------------------------------------------------------------------------------
// Loading (JSON files or text; a fault is an error line naming the source, and none)

using ClipLookup = std::function<std::shared_ptr<const AnimationClip>(std::string_view name)>;

/// Finds clips among the engine's resources by name (the resources must outlive the lookup).
ClipLookup clipsIn(const Resources& resources);

std::shared_ptr<AnimationClip> parseAnimationClip(std::string_view json, std::string_view source = "clip");
std::shared_ptr<AnimationClip> loadAnimationClip(const std::string& path);
/// A state whose clip the lookup does not find gets a warning line and stays empty.
std::shared_ptr<AnimatorController> parseAnimatorController(std::string_view json, const ClipLookup& clips,
                                                            std::string_view source = "controller");
std::shared_ptr<AnimatorController> loadAnimatorController(const std::string& path, const ClipLookup& clips);
/// Loads every "*.clip.json" under a folder, then every "*.controller.json", into the
/// resources under their names; returns how many files loaded.
int loadAnimationFolder(Resources& resources, const std::string& folder);

// ---------------------------------------------------------------------------------------------
// Event receivers

/// An event of a clip that no component of the object it is sent to registered a method for.
struct UnreceivedEvent {
  std::string clip;
  std::string function;
  bool operator==(const UnreceivedEvent&) const = default;
};

/// The events of every clip the controller can play that no live component of `receiver` can
/// take, each clip and function once, in state and event order. Events go to the animator's
/// own object only, never to its parents or children, so that is the object to pass.
std::vector<UnreceivedEvent> unreceivedEvents(const AnimatorController& controller, const GameObject& receiver);

// ---------------------------------------------------------------------------------------------
// State behaviours

/// What a state behaviour or a caller sees of the state playing on layer 0.
struct StateInfo {
  std::string name;
  int fullPathHash = 0;
  int shortNameHash = 0;
  float normalizedTime = 0;  // unwrapped: 2.3 is the third pass of a looping state
  float length = 0;          // seconds of one pass at speed 1
  float speed = 1;           // the state's speed times its speed parameter
  bool loop = false;

  /// True for the state's short name or its full path ("Base Layer.Show").
  bool isName(std::string_view n) const;
};

/// Code attached to a state of one animator: told when the state is entered, after each
/// segment of its playback, and when it is left.
class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  virtual void onStateEnter(Animator& /*animator*/, const StateInfo& /*state*/) {}
  virtual void onStateUpdate(Animator& /*animator*/, const StateInfo& /*state*/) {}
  virtual void onStateExit(Animator& /*animator*/, const StateInfo& /*state*/) {}
};

// ---------------------------------------------------------------------------------------------
// The animator

enum class AnimatorUpdateMode { Normal, UnscaledTime };

/// Plays a controller on the bones under its object (found by name among the transform's
/// descendants). Parameters, states and events follow the rules at the top of this file.
///
/// When it starts, and when it gets a controller after that, every event of the controller's
/// clips that no component of its object receives is an error line naming the clip, the event
/// and the object (by its path from the root), once per clip and event: the methods must be
/// bound by then (in a constructor or awake), not when the first event arrives.
///
/// A parameter name the controller lacks gives one warning line per name and animator and is
/// otherwise ignored. Bools and triggers share one rule: setTrigger on a bool fires it (If
/// sees it until a transition that tested it fires), setBool on a trigger sets or resets it.
class Animator : public Component {
 public:
  Animator() = default;
  ~Animator() override;

  /// Moves the object's local position by the clips' root motion.
  bool applyRootMotion = false;
  /// Multiplies the time of every state.
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  /// Without it a re-enabled animator starts over: default state, default parameters.
  bool keepStateOnDisable = false;

  // Controller ---------------------------------------------------------------------------
  /// Starts the controller from its default state with default parameters.
  void setController(std::shared_ptr<const AnimatorController> controller);
  /// The same with a controller resource of the engine; false (a warning line) when missing.
  bool setController(std::string_view resourceName);
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  /// False for an animator without a controller, which panels treat as plain show and hide.
  bool hasController() const { return controller_ != nullptr; }
  /// Has a controller and is active and enabled: parameters and states can be used.
  bool isInitialized() const;

  // Parameters ---------------------------------------------------------------------------
  /// Fires a trigger: it waits until a transition that tests it fires.
  void setTrigger(std::string_view name);
  /// Withdraws a fired trigger that no transition has taken yet.
  void resetTrigger(std::string_view name);
  void setBool(std::string_view name, bool value);
  /// A bool held or fired, or a trigger waiting.
  bool getBool(std::string_view name) const;
  /// Floats and ints take each other's values (an int rounds).
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;
  void setInt(std::string_view name, int value);
  int getInt(std::string_view name) const;
  /// True when the controller declares the name (no warning line either way).
  bool hasParameter(std::string_view name) const;

  // States -------------------------------------------------------------------------------
  /// Switches to a state at the next advance, without a cross-fade.
  void play(std::string_view state, float normalizedTime = 0);
  /// Switches to a state at the next advance, blending the pose over `seconds`.
  void crossFade(std::string_view state, float seconds, float normalizedTime = 0);
  /// The state of layer 0 (the default state before the first advance); empty without a
  /// controller.
  StateInfo currentState() const;
  /// A cross-fade is still blending the pose.
  bool isInTransition() const { return fadeDuration_ > 0 && fadeElapsed_ < fadeDuration_; }

  // Behaviours ---------------------------------------------------------------------------
  /// Attaches a behaviour to a state by name; false (a warning line) for an unknown state.
  /// Behaviours stay with the state name when the controller changes.
  bool addStateBehaviour(std::string_view state, std::shared_ptr<StateBehaviour> behaviour);
  /// The first behaviour of that type on a state, or none.
  template <class T>
  T* getStateBehaviour(std::string_view state) const {
    for (const auto& b : behaviours_)
      if (b.state == state)
        if (auto* t = dynamic_cast<T*>(b.behaviour.get())) return t;
    return nullptr;
  }

  // Playback -----------------------------------------------------------------------------
  /// Runs one animator frame of `seconds` (before speed); the animation system calls it.
  void advance(double seconds);
  /// Finds the bones again at the next advance and takes their local transforms then as the
  /// bind pose (bones are otherwise bound when the animator is enabled or given a controller).
  void rebind();
  /// Multiplies the position keys of one bone: a build whose hips sit higher above their
  /// underside must drop them further to lie flat.
  void setPositionScale(std::string_view bone, float factor);

  std::string typeName() const override { return "Animator"; }

 protected:
  void onEnable() override;
  void start() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  struct Value {
    float number = 0;   // float and int parameters
    bool held = false;  // bools
    bool fired = false; // triggers, and bools fired as triggers
  };
  struct Slot {
    std::string name;
    Transform* transform = nullptr;
    bool rotates = false, moves = false, scales = false;  // channels some clip animates
    float positionScale = 1;
    Quat bindRotation;
    Vec3 bindPosition;
    Vec3 bindScale;
    Quat rotation;  // the pose last written
    Vec3 position;
    Vec3 scale;
    Quat fromRotation;  // the pose a cross-fade starts from
    Vec3 fromPosition;
    Vec3 fromScale;
    Quat targetRotation;  // the current state's pose
    Vec3 targetPosition;
    Vec3 targetScale;
  };
  struct Attached {
    std::string state;
    std::shared_ptr<StateBehaviour> behaviour;
  };
  struct PendingPlay {
    int state = -1;
    float time = 0;
    float fade = 0;
  };

  void restart();
  void leaveSystem();
  void reportUnreceivedEvents();
  void bind();
  void verifyBones();
  int parameterIndex(std::string_view name, const char* use) const;
  bool conditionsHold(const AnimatorTransition& t) const;
  bool exitReached(const AnimatorTransition& t) const;
  bool checkTransitions();
  void spendTriggers(const AnimatorTransition& t);
  void switchTo(int state, float normalizedTime, float fade);
  double effectiveSpeed() const;
  double secondsToNextExit(double& exitTime) const;
  void runSegment(double seconds, const double* exitTime);
  void fireEvents(const AnimationClip& clip, double from, double to, bool looping);
  void notify(int state, int kind);
  void writePose();
  StateInfo infoOf(int state) const;
  bool stillHere(const AnimatorController* c) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Value> values_;
  int state_ = -1;
  double time_ = 0;           // unwrapped normalized time of the current state
  bool fresh_ = true;         // events at the entry time still fire
  bool entered_ = false;      // the current state's enter callbacks ran
  float fadeDuration_ = 0, fadeElapsed_ = 0;
  std::optional<PendingPlay> pending_;
  bool bound_ = false;
  std::vector<Slot> slots_;
  size_t boneSlots_ = 0;  // slots_ below this are descendants in walk order; then "." if used
  size_t missingBones_ = 0;  // bones the clips name that were not found
  size_t descendants_ = 0;   // objects under the animator when it last bound
  std::vector<Transform*> walk_;
  std::vector<std::vector<int>> trackSlots_;  // per state: the slot of each track of its clip
  std::vector<Attached> behaviours_;
  std::vector<std::pair<std::string, float>> positionScales_;
  mutable std::vector<std::string> warned_;
  std::vector<UnreceivedEvent> reported_;  // events without a receiver already logged
  bool startRan_ = false;
  std::shared_ptr<AnimationSystem> system_;
  bool wasDisabled_ = false;
};

// ---------------------------------------------------------------------------------------------
// The system

/// Advances every enabled animator of one engine at step 5 of the frame, in the order they
/// were enabled. Animators join when enabled and leave when disabled; the system takes part in
/// the engine's frame only while it has animators, and each animator holds a share of it, so
/// that clearing the engine's resources cannot pull it from under them.
class AnimationSystem : public EngineSystem, public std::enable_shared_from_this<AnimationSystem> {
 public:
  explicit AnimationSystem(Engine& engine) : engine_(&engine) {}

  /// The engine's animation system, made on first use and kept among its resources.
  static AnimationSystem& of(Engine& engine);

  void animate(Engine& engine, double dt) override;
  size_t animatorCount() const;

 private:
  friend class Animator;
  std::shared_ptr<AnimationSystem> add(Animator& animator);
  /// Lets an animator go; the last one takes the system out of the engine's frame, unless the
  /// call comes from a destructor (the engine may be going too).
  void remove(Animator& animator, bool leaveIfIdle = true);
  void leaveEngineIfIdle();

  Engine* engine_;
  std::vector<Animator*> animators_;
  bool inEngine_ = false;
  bool walking_ = false;
  bool holes_ = false;
};

// ---------------------------------------------------------------------------------------------
// Rigs

/// One bone of a skeleton at its reference size. The proportion names scale its parts.
struct RigBone {
  std::string name;
  std::string parent;  // "" for the root bone
  Vec3 offset;         // rest position in the parent bone's frame
  Vec3 tip;            // where the bone's shape ends, in its own frame
  float radius = 0.05f;
  std::string offsetScale[3];  // per axis, a proportion scaling the offset ("" = none)
  std::string tipScale;
  std::string radiusScale;
};

/// The proportions of one fighter: a uniform height and named factors (1 when absent).
struct RigBuild {
  std::string name;
  float height = 1;
  std::map<std::string, float, std::less<>> proportions;

  float proportion(std::string_view key) const;
};

/// A skeleton: bones parents first, the facing turn of its root and the ground rule that
/// places the root bone so that the rest pose stands on y = 0.
class Rig {
 public:
  std::string name;
  std::vector<RigBone> bones;
  float facingYaw = 0;  // degrees about +y from the body's front (+z) to the model's forward
  std::string groundBone;
  float groundClearance = 0;

  int findBone(std::string_view name) const;
  /// The bones scaled to a build, the root bone's height set by the ground rule.
  std::vector<RigBone> layout(const RigBuild& build) const;
  /// How far the root bone's position keys must reach in a build, relative to the reference:
  /// the drop from its rest height to its own underside, so that lying poses lie on the floor.
  float rootPositionScale(const RigBuild& build) const;
};

std::shared_ptr<Rig> parseRig(std::string_view json, std::string_view source = "rig");
std::shared_ptr<Rig> loadRig(const std::string& path);
std::optional<RigBuild> parseRigBuild(std::string_view json, std::string_view source = "build");
std::optional<RigBuild> loadRigBuild(const std::string& path);
/// Every "*.json" build of a folder, by name.
std::map<std::string, RigBuild, std::less<>> loadRigBuilds(const std::string& folder);

/// The objects a rig was built into.
struct BuiltRig {
  GameObject* root = nullptr;       // "Rig": turned to the facing, scaled to the height
  std::vector<RigBone> bones;       // the build's layout
  std::vector<Transform*> transforms;  // one per bone, in the same order

  Transform* bone(std::string_view name) const;
};

/// Creates under `parent` a "Rig" object and one object per bone named after it, posed at
/// rest in the build's proportions, so that shapes can hang on the bones and an animator on
/// `parent` (or above) can pose them.
BuiltRig buildRig(Engine& engine, Transform& parent, const Rig& rig, const RigBuild& build);

/// The fighters' shared content: the skeleton, the builds by name and the "Fighter"
/// controller with its clips, loaded once per engine from a content folder.
struct FighterAnimation {
  std::shared_ptr<const Rig> rig;
  std::map<std::string, RigBuild, std::less<>> builds;
  std::shared_ptr<const AnimatorController> controller;

  /// Loads it (or finds it loaded) into the engine's resources; none on a fault.
  static std::shared_ptr<const FighterAnimation> load(Engine& engine, const std::string& contentDir);
  const RigBuild* build(std::string_view name) const;
};

/// Gives a fighter's model object the bones of a build and an Animator playing the shared
/// controller with root motion on; a missing build is a warning line and the reference build.
/// The bones built are handed back through `rig` when given.
Animator& setUpFighterModel(GameObject& model, const FighterAnimation& content, std::string_view buildName,
                            BuiltRig* rig = nullptr);

}  // namespace qv
